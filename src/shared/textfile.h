// The line rules of the program's text files (ListDefs.dat, Pref.dat).
#pragma once

#include <string>
#include <vector>

namespace shared {

// Reads lines from the whole content of a text file:
// - a line ends at a CR, and an LF right after that CR is skipped;
// - a lone LF is an ordinary character of the line;
// - the byte 0x1A ends the file wherever it stands;
// - the last line may lack its CR;
// - a line read at the end of the file is empty.
class TextLineReader {
public:
    explicit TextLineReader(std::string content);
    bool AtEnd() const;
    std::string ReadLine();

private:
    std::string content_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

// Each line followed by CR LF.
std::string JoinTextLines(const std::vector<std::string>& lines);

} // namespace shared
