#include "shared/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace shared {

namespace {

// ---- Locales ----------------------------------------------------------------

struct LanguagePage {
    // Lower case, because CodePageOfLocale compares it with a name already put through Lower.
    const char* language;
    int page;
};

// The ANSI code page of each language that does not use Windows-1252.
const LanguagePage LanguagePages[] = {
    {"cs", 1250}, {"hu", 1250}, {"pl", 1250}, {"sk", 1250},  {"sl", 1250},  {"hr", 1250},
    {"ro", 1250}, {"sq", 1250}, {"bs", 1250}, {"tk", 1250},  {"ru", 1251},  {"uk", 1251},
    {"bg", 1251}, {"be", 1251}, {"sr", 1251}, {"mk", 1251},  {"kk", 1251},  {"ky", 1251},
    {"tt", 1251}, {"mn", 1251}, {"ba", 1251}, {"tg", 1251},  {"sah", 1251}, {"el", 1253},
    {"tr", 1254}, {"az", 1254}, {"uz", 1254}, {"he", 1255},  {"iw", 1255},  {"ar", 1256},
    {"fa", 1256}, {"ur", 1256}, {"ug", 1256}, {"ckb", 1256}, {"et", 1257},  {"lt", 1257},
    {"lv", 1257}, {"vi", 1258}, {"th", 874},  {"ja", 932},   {"zh", 936},   {"ko", 949},
};

// Changes ASCII letters only, so the result does not depend on the C locale of the process.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// ---- Code pages -------------------------------------------------------------

struct PageInfo {
    int number;
    const char* iconvName; // nullptr: the built-in table
    bool doubleByte;
};

const PageInfo Pages[] = {
    {1250, "CP1250", false}, {1251, "CP1251", false}, {1252, nullptr, false},
    {1253, "CP1253", false}, {1254, "CP1254", false}, {1255, "CP1255", false},
    {1256, "CP1256", false}, {1257, "CP1257", false}, {1258, "CP1258", false},
    {874, "CP874", false},   {932, "CP932", true},    {936, "CP936", true},
    {949, "CP949", true},    {950, "CP950", true},
};

// Code points of the Windows-1252 bytes 0x80..0x9F; the five bytes it leaves
// undefined keep their value.
const uint16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A byte the code page does not define stands for itself.
uint32_t StandIn(unsigned char b) {
    // Bytes from 0xA0 go to the private use area, so they are not taken for the Latin-1 letters of
    // the same value: 0x81 gives U+0081, but 0xFC gives U+F8FC.
    return b < 0xA0 ? b : 0xF800u + b;
}

// The inverse of StandIn: U+F8FC gives back 0xFC. A byte returned is 0x80 or above, so callers may
// index the 128-entry tables with it less 0x80.
std::optional<unsigned char> StoodFor(uint32_t cp) {
    if (cp >= 0x80 && cp < 0xA0)
        return static_cast<unsigned char>(cp);
    if (cp >= 0xF8A0 && cp <= 0xF8FF)
        return static_cast<unsigned char>(cp - 0xF800);
    return std::nullopt;
}

} // namespace

// Writes the shortest form that holds cp, six bits to each following byte: U+20AC becomes E2 82
// AC. The range is not checked here, so cp must be a valid code point.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The caller must see to it that i is below s.size(). On success i moves past the character; on
// failure i stays where it was, while cp may already hold part of a value and must not be used.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& cp) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len;
    if (c < 0x80) {
        cp = c;
        len = 1;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        len = 2;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        len = 3;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        len = 4;
    } else {
        return false;
    }
    if (i + len > s.size())
        return false;
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest code point that needs each length, indexed by len. It refuses overlong forms:
    // C0 80 decodes to 0, which is below 0x80. Surrogates and values above U+10FFFF are refused as
    // well.
    static const uint32_t Least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < Least[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return false;
    i += len;
    return true;
}

namespace {

// One conversion direction of the library. Where a conversion fails, the
// library's own account of how far it got is not relied on (some of its
// converters take in the bytes they refuse): a failed conversion adds
// nothing, and the callers go on character by character.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
    ~Iconv() {
        if (Ok())
            ::iconv_close(cd_);
    }
    // The descriptor is closed in the destructor, so a copy would close it a second time.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Appends the conversion of the whole of in to out; false, and out as it
    // was, when some of it does not convert.
    bool ConvertAll(std::string_view in, std::string& out) {
        // The length to cut back to on failure. The descriptor keeps its state between calls, and
        // an earlier call may have stopped half way, so it is reset before each conversion.
        const std::size_t before = out.size();
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Whatever the conversion still holds back (a base letter that waits
        // for its accent) comes out at the end, when it is given no input.
        if (Run(&in, out) && in.empty() && Run(nullptr, out))
            return true;
        // Run may have written the part that did convert before it met the failure.
        out.resize(before);
        return false;
    }

private:
    // Converts until the input is used up, or, with a null in, flushes what the descriptor holds
    // back. Only a full output buffer (E2BIG) leads to another round; an invalid or cut-off
    // sequence ends it with false. The view in is shortened by what was consumed, so the next
    // round goes on from there.
    bool Run(std::string_view* in, std::string& out) {
        for (;;) {
            char* src = in ? const_cast<char*>(in->data()) : nullptr;
            std::size_t srcLeft = in ? in->size() : 0;
            const std::size_t start = out.size();
            // The 16 extra bytes leave room for a flush, where srcLeft is 0. Three input bytes get
            // 28 bytes of room.
            const std::size_t room = 4 * srcLeft + 16;
            out.resize(start + room);
            char* dst = &out[start];
            std::size_t dstLeft = room;
            const std::size_t r = ::iconv(cd_, in ? &src : nullptr, &srcLeft, &dst, &dstLeft);
            // Saved at once, since the resize below may change errno.
            const int err = errno;
            out.resize(start + (room - std::min(dstLeft, room)));
            if (in)
                in->remove_prefix(in->size() - std::min(srcLeft, in->size()));
            if (r != static_cast<std::size_t>(-1))
                return true;
            if (err != E2BIG)
                return false;
        }
    }

    iconv_t cd_;
};

class CodePage {
public:
    // The built-in Windows-1252.
    CodePage() : info_{1252, nullptr, false} {
        for (int b = 0x80; b < 0x100; ++b)
            high_[b - 0x80] = b < 0xA0 ? Windows1252High[b - 0x80] : static_cast<uint16_t>(b);
        MakeReverse();
    }

    explicit CodePage(const PageInfo& info)
        : info_(info), decode_(std::make_unique<Iconv>("UTF-8", info.iconvName)),
          encode_(std::make_unique<Iconv>(info.iconvName, "UTF-8")) {
        // ok_ stays false, and UseCodePage then keeps the page already in force.
        if (!decode_->Ok() || !encode_->Ok())
            return;
        for (int b = 0x80; b < 0x100; ++b) {
            const char byte = static_cast<char>(b);
            std::optional<uint32_t> cp = DecodeOne(std::string_view(&byte, 1));
            single_[b - 0x80] = cp.has_value();
            high_[b - 0x80] = static_cast<uint16_t>(cp ? *cp : StandIn(static_cast<uint8_t>(b)));
        }
        if (!info_.doubleByte)
            MakeReverse();
        ok_ = true;
    }

    bool Ok() const { return info_.iconvName == nullptr || ok_; }
    int Number() const { return info_.number; }
    bool DoubleByte() const { return info_.doubleByte; }

    // The gap in 932 is deliberate: 0xA1 to 0xDF are single-byte katakana there.
    bool IsLead(unsigned char b) const {
        switch (info_.number) {
        case 932:
            return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        case 936:
        case 949:
        case 950:
            return b >= 0x81 && b <= 0xFE;
        default:
            return false;
        }
    }

    std::string ToUtf8(std::string_view bytes) const {
        std::string out;
        out.reserve(bytes.size() + bytes.size() / 2);
        if (!info_.doubleByte) {
            for (unsigned char b : bytes)
                AppendUtf8(out, b < 0x80 ? b : high_[b - 0x80]);
            return out;
        }
        // The descriptors carry state and are shared by every caller of this page, so one
        // conversion runs at a time. The table path above only reads and needs no lock.
        std::lock_guard<std::mutex> lock(mutex_);
        if (decode_->ConvertAll(bytes, out))
            return out;
        // Character by character: a byte that begins no character of the
        // code page stands for itself, and the byte after it is read anew.
        for (std::size_t i = 0; i < bytes.size();) {
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            // A lead byte at the very end has no partner and is tried alone. When a pair such as
            // 0x81 0x20 is refused in page 932, 0x81 becomes U+0081 and 0x20 is read again as a
            // space.
            const std::size_t len = IsLead(b) && i + 1 < bytes.size() ? 2 : 1;
            if (b < 0x80) {
                out += static_cast<char>(b);
            } else if (!decode_->ConvertAll(bytes.substr(i, len), out)) {
                AppendUtf8(out, StandIn(b));
                i += 1;
                continue;
            }
            i += len;
        }
        return out;
    }

    std::optional<std::string> FromUtf8(std::string_view utf8) const {
        // Malformed UTF-8 is refused before anything is converted, which is why the loop below can
        // ignore the result of NextCodePoint.
        for (std::size_t i = 0; i < utf8.size();) {
            char32_t cp = 0;
            if (!NextCodePoint(utf8, i, cp))
                return std::nullopt;
        }
        std::string out;
        out.reserve(utf8.size());
        // A double-byte page holds the lock to the end; a single-byte page takes it only around
        // the rare call to iconv.
        std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
        if (info_.doubleByte) {
            lock.lock();
            if (encode_->ConvertAll(utf8, out))
                return out;
        }
        for (std::size_t i = 0; i < utf8.size();) {
            const std::size_t at = i;
            char32_t cp = 0;
            NextCodePoint(utf8, i, cp);
            if (cp < 0x80) {
                out += static_cast<char>(cp);
                continue;
            }
            if (!info_.doubleByte) {
                // Byte 0 sorts before every real entry for cp, since those have bytes from 0x80,
                // so the search lands on the first of them.
                auto it = std::lower_bound(reverse_.begin(), reverse_.end(),
                                           std::make_pair(uint32_t{cp}, uint8_t{0}));
                if (it != reverse_.end() && it->first == cp) {
                    out += static_cast<char>(it->second);
                    continue;
                }
                // A character the table lacks may still be written as a
                // letter and its accent (Windows-1258, Windows-1255).
                if (!encode_)
                    return std::nullopt;
                lock.lock();
                const bool done = encode_->ConvertAll(utf8.substr(at, i - at), out);
                lock.unlock();
                if (!done)
                    return std::nullopt;
                continue;
            }
            if (encode_->ConvertAll(utf8.substr(at, i - at), out))
                continue;
            // A byte that is no character alone may stand for itself.
            std::optional<unsigned char> b = StoodFor(cp);
            if (!b || single_[*b - 0x80])
                return std::nullopt;
            out += static_cast<char>(*b);
        }
        return out;
    }

private:
    // The one code point that bytes decode to alone, if they do.
    std::optional<uint32_t> DecodeOne(std::string_view bytes) {
        // The output must be exactly one code point. A byte that yields none or several counts as
        // undefined.
        std::string text;
        std::size_t i = 0;
        char32_t cp = 0;
        if (decode_->ConvertAll(bytes, text) && !text.empty() && NextCodePoint(text, i, cp) &&
            i == text.size())
            return cp;
        return std::nullopt;
    }

    // Needs high_ filled first. The pairs are sorted by code point, then byte, for the binary
    // search in FromUtf8.
    void MakeReverse() {
        reverse_.clear();
        for (int b = 0x80; b < 0x100; ++b)
            reverse_.emplace_back(high_[b - 0x80], static_cast<uint8_t>(b));
        std::sort(reverse_.begin(), reverse_.end());
    }

    PageInfo info_;
    bool ok_ = false;
    // Code points of the bytes 0x80..0xFF; in a double-byte code page, of the
    // bytes that are characters alone.
    uint16_t high_[128] = {};
    // Which of the bytes 0x80..0xFF are a character alone.
    bool single_[128] = {};
    // Empty in a double-byte page.
    std::vector<std::pair<uint32_t, uint8_t>> reverse_;
    // Both descriptors are null in the built-in Windows-1252, so FromUtf8 tests encode_ before it
    // falls back on it.
    std::unique_ptr<Iconv> decode_;
    std::unique_ptr<Iconv> encode_;
    // Mutable because the const conversions change the state of the descriptors.
    mutable std::mutex mutex_;
};

// The code page in force. It is never destroyed, so that a conversion in the
// destructor of some other object at exit still finds it.
CodePage*& InForce() {
    static CodePage* page = new CodePage();
    return page;
}

// Takes ownership and destroys the old page, so a reference from Current() must not be kept across
// this call. The exchange takes no lock: no conversion may be running meanwhile.
void PutInForce(std::unique_ptr<CodePage> page) {
    delete InForce();
    InForce() = page.release();
}

const CodePage& Current() {
    return *InForce();
}

} // namespace

// Splits language_TERRITORY.charset@modifier and ignores the charset. For "sr_RS.UTF-8@latin" the
// language is "sr" and the modifier "latin", which gives 1250; without the modifier it is 1251.
int CodePageOfLocale(std::string_view locale) {
    const std::size_t at = locale.find('@');
    const std::string modifier =
        at == std::string_view::npos ? std::string() : Lower(locale.substr(at + 1));
    // A missing '.' or '@' is npos, the largest value, so the smaller of the two is the right cut
    // in each case.
    const std::string name = Lower(locale.substr(0, std::min(locale.find('.'), at)));
    const std::size_t bar = name.find('_');
    const std::string language = name.substr(0, bar);
    const std::string territory = bar == std::string::npos ? std::string() : name.substr(bar + 1);
    if (language == "zh")
        return territory == "tw" || territory == "hk" || territory == "mo" ? 950 : 936;
    // Serbian and Uzbek are written in both scripts.
    if (language == "sr")
        return modifier == "latin" ? 1250 : 1251;
    if (language == "uz")
        return modifier == "cyrillic" ? 1251 : 1254;
    for (const LanguagePage& l : LanguagePages)
        if (language == l.language)
            return l.page;
    // Also the answer for "C", "POSIX" and an empty locale.
    return 1252;
}

// The variables are tried in the POSIX order of precedence, and one that is set but empty counts
// as unset.
std::string LocaleOfEnvironment() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return std::string();
}

// The fallback cannot be refused, as 1252 does not depend on iconv. The number returned is that of
// the page really in force, which may differ from the locale's.
int UseSystemCodePage() {
    if (!UseCodePage(CodePageOfLocale(LocaleOfEnvironment())))
        UseCodePage(1252);
    return CodePageNumber();
}

// On false, for an unknown number or a page iconv does not offer, the page in force is unchanged.
bool UseCodePage(int number) {
    if (number == 1252) {
        PutInForce(std::make_unique<CodePage>());
        return true;
    }
    for (const PageInfo& info : Pages) {
        if (info.number != number)
            continue;
        auto page = std::make_unique<CodePage>(info);
        if (!page->Ok())
            return false;
        PutInForce(std::move(page));
        return true;
    }
    return false;
}

int CodePageNumber() {
    return Current().Number();
}

std::string CodePageName() {
    return "Windows-" + std::to_string(Current().Number());
}

std::string CannotHold(const std::string& what) {
    return what + " holds a character that " + CodePageName() + " cannot hold";
}

bool IsLeadByte(unsigned char b) {
    return Current().IsLead(b);
}

// The longest length up to n that does not split a double-byte character: for 82 A0 41 in page
// 932, n = 1 gives 0 and n = 2 gives 2. The scan starts at the beginning because a second byte can
// have the value of a lead byte, so the bytes around n alone do not tell where a character starts.
std::size_t WholeCharsLength(std::string_view s, std::size_t n) {
    const CodePage& page = Current();
    if (n >= s.size())
        return s.size();
    if (!page.DoubleByte())
        return n;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t step =
            page.IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
        if (i + step > n)
            break;
        i += step;
    }
    return i;
}

std::string CodePageToUtf8(std::string_view bytes) {
    return Current().ToUtf8(bytes);
}

std::optional<std::string> Utf8ToCodePage(std::string_view utf8) {
    return Current().FromUtf8(utf8);
}

// Always yields a text: a character the page lacks is spelled out, so U+0416 under Windows-1252
// becomes "U+0416", and each malformed byte becomes "U+FFFD".
std::string MessageText(std::string_view utf8) {
    if (std::optional<std::string> whole = Utf8ToCodePage(utf8))
        return *whole;
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t at = i;
        char32_t cp = 0xFFFD;
        if (!NextCodePoint(utf8, i, cp)) {
            ++i;
            // The failed call may have left part of a value in cp.
            cp = 0xFFFD;
        }
        const std::optional<std::string> held =
            cp == 0xFFFD ? std::nullopt : Utf8ToCodePage(utf8.substr(at, i - at));
        if (held) {
            out += *held;
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
            out += code;
        }
    }
    return out;
}

// An empty text counts as UTF-8.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        if (!NextCodePoint(text, i, cp))
            return false;
    }
    return true;
}

// Appends to out only when it returns Converted. The name is limited to a few characters, which
// keeps out the '/' that begins iconv's option suffixes, and is put in upper case so that
// spellings differing only in case share one conversion.
CharsetText CharsetToUtf8(std::string_view charset, std::string_view bytes, std::string& out) {
    if (charset.empty() || charset.size() > 40)
        return CharsetText::UnknownCharset;
    std::string name;
    for (char c : charset) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == ':' || c == '-'))
            return CharsetText::UnknownCharset;
        name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    // These names need no conversion, only a check. ASCII gets the same check as UTF-8, so
    // well-formed UTF-8 passes under that name too.
    if (name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII") {
        if (!IsUtf8(bytes))
            return CharsetText::NotInCharset;
        out.append(bytes.data(), bytes.size());
        return CharsetText::Converted;
    }
    // One conversion a set, opened at its first use and kept.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Iconv>> conversions;
    // Held through the conversion as well as the lookup, because the descriptor found is shared.
    std::lock_guard<std::mutex> lock(mutex);
    // A name iconv does not know keeps its failed entry, so it is not opened again at the next
    // call.
    std::unique_ptr<Iconv>& conversion = conversions[name];
    if (!conversion)
        conversion = std::make_unique<Iconv>("UTF-8", name.c_str());
    if (!conversion->Ok())
        return CharsetText::UnknownCharset;
    return conversion->ConvertAll(bytes, out) ? CharsetText::Converted : CharsetText::NotInCharset;
}

} // namespace shared
