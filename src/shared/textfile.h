// The line rules of the program's text files (ListDefs.dat, Pref.dat).
#pragma once

#include "shared/error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shared {

// The longest line a text file of the program may hold: the longest path
// the system takes (4096 bytes with its terminating zero). One bound for
// every line, so that reading a file never holds more than one such line
// besides what the reader keeps.
inline constexpr std::size_t MaxTextLineLength = 4095;

// Where a reader takes its bytes from: fills up to n bytes at data and
// returns how many it gave; 0 only at the end.
using ByteSource = std::function<std::size_t(char* data, std::size_t n)>;

// A line longer than the reader's bound; nothing after it was read. Its kind
// is Corrupt: no file of the program holds such a line.
class LineTooLong : public shared::Error {
public:
    LineTooLong(std::size_t lineNumber, std::size_t maxLength);
    // The line, counted from 1.
    std::size_t LineNumber() const { return lineNumber_; }
    std::size_t MaxLength() const { return maxLength_; }

private:
    std::size_t lineNumber_;
    std::size_t maxLength_;
};

// Reads lines as a stream, one block at a time:
// - a line ends at a CR, and an LF right after that CR is skipped;
// - a lone LF is an ordinary character of the line;
// - the byte 0x1A ends the file wherever it stands;
// - the last line may lack its CR;
// - a line read at the end of the file is empty.
class TextLineReader {
public:
    // The lines of source, none longer than maxLength bytes: ReadLine throws
    // LineTooLong on a longer one.
    TextLineReader(ByteSource source, std::size_t maxLength);
    // The lines of a content in memory, of any length; content must outlive
    // the reader.
    explicit TextLineReader(std::string_view content);
    // The lines of an open file (anything with ReadSomeAt(offset, data, n),
    // as platform::OpenFile has), from its start; file must outlive the
    // reader.
    template <class File> static TextLineReader OfFile(const File& file, std::size_t maxLength) {
        return TextLineReader(
            [&file, offset = uint64_t{0}](char* data, std::size_t n) mutable {
                const std::size_t got = file.ReadSomeAt(offset, data, n);
                offset += got;
                return got;
            },
            maxLength);
    }

    bool AtEnd();
    std::string ReadLine();

private:
    // Takes the next block from the source; false at the end of the file.
    bool Fill();

    ByteSource source_;
    std::size_t maxLength_;
    std::vector<char> block_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false; // the source is done, or the end-of-file mark was seen
    std::size_t lineNumber_ = 0;
};

// Appends the line and its CR LF.
void AppendTextLine(std::string& out, std::string_view line);
// Each line followed by CR LF.
std::string JoinTextLines(const std::vector<std::string>& lines);

} // namespace shared
