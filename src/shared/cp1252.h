// Windows-1252 is the code page of every file the program keeps. The user
// interface and qln speak UTF-8; they convert at their edge with these.
#pragma once

#include <optional>
#include <string>

namespace shared {

// Every byte maps to one code point; the five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same
// value, so every byte string round-trips.
std::string Cp1252ToUtf8(const std::string& bytes);

// The bytes of a UTF-8 text in Windows-1252, or nothing when the text is not
// valid UTF-8 or holds a character that Windows-1252 cannot hold.
std::optional<std::string> Utf8ToCp1252(const std::string& utf8);

} // namespace shared
