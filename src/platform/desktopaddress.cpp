#include "platform/desktopaddress.h"

#include "shared/codepage.h"

#include <cstring>

namespace platform {

namespace {

// The C0 controls, DEL and the C1 controls, in UTF-8 (a C1 control is
// 0xC2 and a byte of 0x80..0x9F; a byte the code page leaves undefined comes
// out as one).
bool HasControl(const std::string& utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F)
            return true;
        if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0)
            return true;
    }
    return false;
}

bool IsAlpha(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

bool IsUnreserved(unsigned char c) {
    return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

int HexValue(unsigned char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void AppendEscaped(std::string& out, unsigned char c) {
    static const char Hex[] = "0123456789ABCDEF";
    out += '%';
    out += Hex[c >> 4];
    out += Hex[c & 15];
}

// Every byte of the UTF-8 text percent-encoded but the unreserved ones and
// those in keep.
std::string EncodeAll(const std::string& utf8, const char* keep) {
    std::string out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c) || (c < 0x80 && std::strchr(keep, ch)))
            out += ch;
        else
            AppendEscaped(out, c);
    }
    return out;
}

// A web address keeps what the address syntax gives a meaning (its slashes,
// query and fragment, and the escapes already in it); everything else is
// encoded. An escape that stands for a C0 control or DEL is encoded itself,
// so the address carries its text and never the control.
std::string EncodeWeb(const std::string& utf8) {
    static const char Delimiters[] = ":/?#[]@!$&'()*+,;=";
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '%') {
            const bool escape = i + 2 < utf8.size() &&
                                HexValue(static_cast<unsigned char>(utf8[i + 1])) >= 0 &&
                                HexValue(static_cast<unsigned char>(utf8[i + 2])) >= 0;
            const int value = escape ? HexValue(static_cast<unsigned char>(utf8[i + 1])) * 16 +
                                           HexValue(static_cast<unsigned char>(utf8[i + 2]))
                                     : 0;
            if (escape && value >= 0x20 && value != 0x7F)
                out += '%';
            else
                AppendEscaped(out, c);
        } else if (IsUnreserved(c) || (c < 0x80 && std::strchr(Delimiters, utf8[i])))
            out += utf8[i];
        else
            AppendEscaped(out, c);
    }
    return out;
}

bool StartsWithIgnoreCase(const std::string& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// The scheme of an address (letters, digits, "+", "-" and "." after a first
// letter, up to a colon), lower-cased; "" when it has none.
std::string SchemeOf(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!(IsAlpha(c) || (i > 0 && (IsDigit(c) || c == '+' || c == '-' || c == '.'))))
            break;
        ++i;
    }
    if (i == 0 || i >= text.size() || text[i] != ':')
        return std::string();
    std::string scheme = text.substr(0, i);
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return scheme;
}

} // namespace

std::optional<std::string> AddressForOpen(const std::string& text) {
    const std::string utf8 = shared::CodePageToUtf8(text);
    if (HasControl(utf8))
        return std::nullopt;
    static const char Mail[] = "mailto:";
    if (StartsWithIgnoreCase(utf8, Mail)) {
        std::size_t start = std::strlen(Mail);
        while (start < utf8.size() && utf8[start] == ' ')
            ++start;
        return std::string(Mail) + EncodeAll(utf8.substr(start), "@");
    }
    // A scheme is the same in any case (RFC 3986), and the desktop knows
    // the handlers of pages by the lower-case name. Any other scheme (a file,
    // a script, a program's own) is no page: the text is then taken for a
    // page's address without a scheme, as a host with a port is.
    const std::string scheme = SchemeOf(utf8);
    if (scheme == "http" || scheme == "https" || scheme == "ftp")
        return EncodeWeb(scheme + utf8.substr(scheme.size()));
    return EncodeWeb("http://" + utf8);
}

std::optional<std::string> AddressForCall(const std::string& number) {
    const std::string utf8 = shared::CodePageToUtf8(number);
    if (HasControl(utf8))
        return std::nullopt;
    return "tel:" + EncodeAll(utf8, "+()");
}

} // namespace platform
