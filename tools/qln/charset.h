// Texts in the character sets that vCards name with CHARSET (UTF-8,
// ISO-8859-1, Windows-1252, Shift_JIS, ...), turned into UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace qln {

// True when text is valid UTF-8.
bool IsUtf8(std::string_view text);

enum class CharsetResult { Converted, UnknownCharset, BadBytes };

// The bytes of a text in the named character set (any case), as UTF-8
// appended to out. Names are taken only as a character set's name: letters,
// digits and . _ : - (so "../x" names none).
CharsetResult CharsetToUtf8(std::string_view charset, std::string_view bytes, std::string& out);

} // namespace qln
