// The terminal a command-line tool was started from, for a secret typed in
// without being shown.
#pragma once

#include <optional>
#include <string>

namespace platform {

// A line typed at the controlling terminal after prompt, not echoed; none
// when the program has no terminal (started by another program, or with its
// input from a file).
std::optional<std::string> ReadHiddenLine(const std::string& prompt);

} // namespace platform
