// The capitals of the upper-case edits, without Qt: the name and type edits of
// the program turn every letter typed or pasted into its capital where the
// code page in force holds the capital, and qln stores the names it imports
// the same way, so that a name is found by typing it whatever case it came in.
#pragma once

#include <string>
#include <string_view>

namespace shared {

// The simple upper-case mapping of Unicode for a character of the Basic
// Multilingual Plane (one to one: "ß" stays "ß"); every other character
// itself.
char32_t SimpleUpperCase(char32_t c);

// The capital of c where the code page in force holds it; c otherwise.
char32_t CapitalInCodePage(char32_t c);

// A UTF-8 text with every character turned into CapitalInCodePage of it. Bytes
// that are not valid UTF-8 are kept as they are.
std::string UpperCaseAsTyped(std::string_view utf8);

} // namespace shared
