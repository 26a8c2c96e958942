// The system code page: the 8-bit code page of every text the program keeps
// (list files, ListDefs.dat, Pref.dat) and of every path. It is the ANSI code
// page of the user's locale, chosen once at start; Windows-1252 is in force
// until then. The user interface, the file layer and qln speak UTF-8 and
// convert at their edge with these.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace shared {

// The ANSI code page of a locale name as the environment gives it
// (language[_TERRITORY][.codeset][@modifier], e.g. "ru_RU.UTF-8",
// "sr_RS@latin"): 1250, 1251, 1253 to 1258, 874, 932, 936, 949 or 950 for the
// languages that use them, and 1252 for every other locale, "C" and "POSIX"
// included.
int CodePageOfLocale(std::string_view locale);

// The locale of the character type: the first of LC_ALL, LC_CTYPE and LANG
// that is set and not empty; "" when none is.
std::string LocaleOfEnvironment();

// Puts the code page of the environment's locale in force; called once at
// start by the program and by qln, before any other thread converts a text.
// Returns the code page now in force (Windows-1252 when the conversion
// library lacks the locale's).
int UseSystemCodePage();

// Puts one of the code pages above in force; false, and nothing changed,
// when the number is not one of them or the conversion library lacks it.
bool UseCodePage(int number);

// The code page in force: its number and its name ("Windows-1251").
int CodePageNumber();
std::string CodePageName();

// " holds a character that Windows-1251 cannot hold", after what names the
// text: the one wording of every refusal of a text the code page cannot hold.
std::string CannotHold(const std::string& what);

// True for the first byte of a two-byte character; only double-byte code
// pages (932, 936, 949, 950) have such bytes.
bool IsLeadByte(unsigned char b);

// The length of the longest leading part of s that has at most n bytes and
// does not end in the first half of a two-byte character.
std::size_t WholeCharsLength(std::string_view s, std::size_t n);

// The text of bytes in the code page, as UTF-8. Every byte string converts,
// and converts back to itself: a byte that the code page does not define,
// and the lead byte of a pair it does not define, stand for themselves (the
// C1 control of the same value for 0x80..0x9F, U+F800 + the byte above,
// a private-use character that none of the code pages holds).
std::string CodePageToUtf8(std::string_view bytes);

// The bytes of a UTF-8 text in the code page, or nothing when the text is not
// valid UTF-8 or holds a character that the code page cannot hold.
std::optional<std::string> Utf8ToCodePage(std::string_view utf8);

// A UTF-8 text for a message in the code page: each character that the code
// page cannot hold written as its code ("U+0416"), a byte that is not UTF-8
// as "U+FFFD".
std::string MessageText(std::string_view utf8);

// True when text is valid UTF-8 (no form cut short or overlong, no surrogate,
// nothing beyond U+10FFFF).
bool IsUtf8(std::string_view text);

// Reads the code point of UTF-8 at s[i] and steps past it; false, i as it
// was, when the bytes there are not valid UTF-8.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& cp);

// Appends the UTF-8 form of the code point cp (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t cp);

// Texts in a character set that a file names, as vCards and mail do
// ("ISO-8859-1", "Windows-1252", "Shift_JIS", in any case): appends the
// UTF-8 of bytes to out. A name is taken only as a name, of letters, digits
// and . _ : - alone (so never a path); UnknownCharset when the conversion
// library knows no such set, NotInCharset (out as it was) when the bytes are
// no text in it.
enum class CharsetText { Converted, UnknownCharset, NotInCharset };
CharsetText CharsetToUtf8(std::string_view charset, std::string_view bytes, std::string& out);

} // namespace shared
