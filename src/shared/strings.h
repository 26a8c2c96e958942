// Byte-text helpers shared by every layer. Texts are 8-bit byte strings in
// the system code page; every comparison is by unsigned byte value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shared {

// A byte that trimming removes: value 32 or less (space and every control
// character, CR and LF included).
inline bool IsTrimmedByte(unsigned char c) {
    return c <= 32;
}
// The bytes without their leading and trailing trimmed bytes; inner bytes are
// kept. The view is one of the same bytes. (Inline: the scans of a list
// trim a name for each record.)
inline std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsTrimmedByte(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && IsTrimmedByte(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}
inline std::string_view Trimmed(const char* text, std::size_t n) {
    return Trimmed(std::string_view(text, n));
}
std::string Trim(const std::string& s);
bool IsTrimmedEmpty(const std::string& s);

// Byte-by-byte comparison as unsigned values; a text that is a leading part
// of the other is the smaller. Returns <0, 0 or >0.
int CompareBytes(std::string_view a, std::string_view b);
// The same, with only the 26 letters a..z turned into capitals first.
int CompareBytesIgnoreCase(std::string_view a, std::string_view b);
// Only a..z become A..Z; every other byte is kept.
std::string UpperAscii(const std::string& s);
inline char UpperAsciiByte(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
// True when a and b are the same bytes once a..z are capitals (inline: the
// vCard reader asks it of every property name).
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAsciiByte(a[i]) != UpperAsciiByte(b[i]))
            return false;
    return true;
}

// Pads s on the right with spaces to width, or cuts it to its first width
// bytes. In a double-byte code page the cut never leaves the first half of a
// character: it falls before it, and a space fills its place.
std::string PadOrCut(const std::string& s, std::size_t width);
// The first n bytes of s, or s itself when it is not longer; in a double-byte
// code page one byte fewer where the n-th is the first half of a character.
std::string LeftChars(const std::string& s, std::size_t n);
// The last n bytes of s, or s itself when it is not longer.
std::string RightChars(const std::string& s, std::size_t n);
// True when part occurs in whole (exact bytes); an empty part is in every text.
bool ContainsText(const std::string& part, const std::string& whole);

// a / b rounded to the nearest integer, halves to even (b > 0).
int64_t DivRoundHalfEven(int64_t a, int64_t b);

struct Placement {
    int left;
    int top;
};
// Outer geometry of a dialog placed over its owner: each coordinate is
// owner + (ownerSize - dialogSize) / 2, rounded with halves to even.
Placement CentreOver(int dialogWidth, int dialogHeight, int ownerLeft, int ownerTop, int ownerWidth,
                     int ownerHeight);

} // namespace shared
