// The text-file line rules written out plainly, for the harnesses of the
// readers: the lines a content holds.
#pragma once

#include <string>
#include <vector>

namespace fuzz {

// The content up to its first 0x1A, split at each CR; an LF right after a CR
// belongs to neither line, a lone LF to its line, and the last line may lack
// its CR.
std::vector<std::string> LinesOf(const std::string& content);

} // namespace fuzz
