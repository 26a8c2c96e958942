#include "shared/strings.h"

#include "shared/codepage.h"

#include <algorithm>

namespace shared {

namespace {

unsigned char UpperByte(char c) {
    return static_cast<unsigned char>(UpperAsciiByte(c));
}

template <typename Map> int CompareMapped(std::string_view a, std::string_view b, Map map) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = map(a[i]);
        unsigned char y = map(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

std::string Trim(const std::string& s) {
    return std::string(Trimmed(s));
}

bool IsTrimmedEmpty(const std::string& s) {
    return Trimmed(s).empty();
}

int CompareBytes(std::string_view a, std::string_view b) {
    // std::string_view compares its chars as unsigned char, a leading part first.
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareBytesIgnoreCase(std::string_view a, std::string_view b) {
    return CompareMapped(a, b, UpperByte);
}

std::string UpperAscii(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        c = static_cast<char>(UpperByte(c));
    return out;
}

std::string PadOrCut(const std::string& s, std::size_t width) {
    std::string out = s.substr(0, WholeCharsLength(s, width));
    out.resize(width, ' ');
    return out;
}

std::string LeftChars(const std::string& s, std::size_t n) {
    return s.size() <= n ? s : s.substr(0, WholeCharsLength(s, n));
}

std::string RightChars(const std::string& s, std::size_t n) {
    return s.size() <= n ? s : s.substr(s.size() - n);
}

bool ContainsText(const std::string& part, const std::string& whole) {
    return whole.find(part) != std::string::npos;
}

int64_t DivRoundHalfEven(int64_t a, int64_t b) {
    // Floor division first, so that the remainder lies in [0, b) for any sign of a.
    int64_t q = a / b;
    int64_t r = a % b;
    if (r < 0) {
        q -= 1;
        r += b;
    }
    int64_t rest = b - r;
    if (r > rest || (r == rest && q % 2 != 0))
        q += 1;
    return q;
}

Placement CentreOver(int dialogWidth, int dialogHeight, int ownerLeft, int ownerTop, int ownerWidth,
                     int ownerHeight) {
    // The whole position is rounded, not only the half-difference: over an
    // owner at an odd place the two differ by one.
    int64_t left = DivRoundHalfEven(2 * int64_t{ownerLeft} + ownerWidth - dialogWidth, 2);
    int64_t top = DivRoundHalfEven(2 * int64_t{ownerTop} + ownerHeight - dialogHeight, 2);
    return Placement{static_cast<int>(left), static_cast<int>(top)};
}

} // namespace shared
