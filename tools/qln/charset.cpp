/*
 * Checks UTF-8 by hand and converts other character sets to it with iconv. CharsetToUtf8 checks
 * the name, handles UTF-8 and ASCII itself and sends the rest to a Converter kept by name for
 * later calls. Text is appended to out only when the result is Converted; otherwise out is as it
 * was. The kept converters carry state and have no lock, so calls must not run at the same time.
 */
#include "charset.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>

namespace qln {

namespace {

// The name goes to iconv_open, where a slash would start a suffix such as "//IGNORE" that changes
// how bad bytes are treated. The explicit ranges do not depend on the locale.
bool IsCharsetName(std::string_view name) {
    if (name.empty() || name.size() > 40)
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == ':' || c == '-'))
            return false;
    return true;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// One conversion into UTF-8, opened once per character set and kept for the
// run.
class Converter {
public:
    explicit Converter(const std::string& from) : cd_(::iconv_open("UTF-8", from.c_str())) {}
    ~Converter() {
        if (Ok())
            ::iconv_close(cd_);
    }
    // A copy would close the same descriptor twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Needs Ok(). The first call resets the descriptor, which may still hold the shift state of an
    // earlier text that failed midway.
    bool Convert(std::string_view in, std::string& out) {
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        const std::size_t before = out.size();
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        for (;;) {
            const std::size_t start = out.size();
            // An estimate, not a limit: 10 bytes left give 56 bytes of room. If that is too
            // little, iconv reports E2BIG with src and srcLeft moved on, and the next round
            // continues from there.
            const std::size_t room = 4 * srcLeft + 16;
            out.resize(start + room);
            char* dst = &out[start];
            std::size_t dstLeft = room;
            const std::size_t r = ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            // Saved at once, before resize can change errno.
            const int err = errno;
            out.resize(start + room - dstLeft);
            if (r != static_cast<std::size_t>(-1) && srcLeft == 0) {
                // Whatever the conversion still holds back comes out now.
                char tail[16];
                char* t = tail;
                std::size_t tailLeft = sizeof tail;
                if (::iconv(cd_, nullptr, nullptr, &t, &tailLeft) != static_cast<std::size_t>(-1)) {
                    out.append(tail, sizeof tail - tailLeft);
                    return true;
                }
                break;
            }
            // Other errors are final: an invalid sequence, or a character cut off at the end of
            // the input.
            if (r != static_cast<std::size_t>(-1) || err != E2BIG)
                break;
        }
        out.resize(before);
        return false;
    }

private:
    iconv_t cd_;
};

} // namespace

bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The least code point for each length, which refuses overlong forms: C0 AF decodes to
        // 0x2F, below 0x80. E2 82 AC gives 0x20AC, at least 0x800, and passes. Surrogates and
        // values above 0x10FFFF are refused too.
        static const uint32_t Least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < Least[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += len;
    }
    return true;
}

CharsetResult CharsetToUtf8(std::string_view charset, std::string_view bytes, std::string& out) {
    if (!IsCharsetName(charset))
        return CharsetResult::UnknownCharset;
    const std::string name = Upper(charset);
    if (name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII") {
        if (!IsUtf8(bytes))
            return CharsetResult::BadBytes;
        out.append(bytes.data(), bytes.size());
        return CharsetResult::Converted;
    }
    static std::map<std::string, std::unique_ptr<Converter>> converters;
    // A converter that could not be opened stays in the map as well, so an unknown name is not
    // tried again.
    std::unique_ptr<Converter>& converter = converters[name];
    if (!converter)
        converter = std::make_unique<Converter>(name);
    if (!converter->Ok())
        return CharsetResult::UnknownCharset;
    return converter->Convert(bytes, out) ? CharsetResult::Converted : CharsetResult::BadBytes;
}

} // namespace qln
