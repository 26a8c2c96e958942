#include "search/recordmatcher.h"

#include "shared/strings.h"

#include <algorithm>
#include <cstring>

namespace search {

namespace {

// The widest field, rounded up to whole steps of 16 bytes.
constexpr int StepBytes = 16;
constexpr int BufferBytes = 112;
static_assert(BufferBytes % StepBytes == 0, "whole steps");

// True when a byte of hay[from, to), its mask undone, is not one that
// trimming removes.
inline bool AnyNonBlank(const uint8_t* hay, int from, int to, uint8_t mask) {
    for (int j = from; j < to; ++j)
        if (!shared::IsTrimmedByte(static_cast<uint8_t>(hay[j] ^ mask)))
            return true;
    return false;
}

// The field's bytes with their mask undone and a..z made capitals, in steps
// of 16 bytes that the compiler turns into vector operations. The last step
// runs past the field's width over bytes set first, which nothing reads
// after.
inline void DecodeUpper(const char* stored, int width, uint8_t mask, uint8_t* out) {
    const int steps = (width + StepBytes - 1) / StepBytes * StepBytes;
    std::memcpy(out, stored, static_cast<std::size_t>(width));
    std::memset(out + width, 0, static_cast<std::size_t>(steps - width));
    for (int at = 0; at < width; at += StepBytes) {
        uint8_t* p = out + at;
        for (int j = 0; j < StepBytes; ++j) {
            const uint8_t b = static_cast<uint8_t>(p[j] ^ mask);
            p[j] = static_cast<uint8_t>(b - (static_cast<uint8_t>(b - 'a') < 26 ? 32 : 0));
        }
    }
}

// Whether the needle occurs in hay[0, width) at a place that lies inside
// the trimmed part; mask undoes the stored bytes for the blank test (0 when
// hay is decoded already).
bool Find(const uint8_t* hay, int width, const std::string& needle, bool checkStart, bool checkEnd,
          uint8_t mask) {
    const int m = static_cast<int>(needle.size());
    const auto* n = reinterpret_cast<const uint8_t*>(needle.data());
    const uint8_t first = n[0];
    const uint8_t* p = hay;
    const uint8_t* const last = hay + (width - m);
    while (p <= last) {
        p = static_cast<const uint8_t*>(
            std::memchr(p, first, static_cast<std::size_t>(last - p) + 1));
        if (!p)
            return false;
        if (std::memcmp(p + 1, n + 1, static_cast<std::size_t>(m - 1)) == 0) {
            const int at = static_cast<int>(p - hay);
            const bool startInside = !checkStart || AnyNonBlank(hay, 0, at, mask);
            if (startInside && (!checkEnd || AnyNonBlank(hay, at + m, width, mask)))
                return true;
            // Found only among the blanks at the end: no later place can lie
            // inside.
            if (startInside)
                return false;
        }
        ++p;
    }
    return false;
}

} // namespace

RecordMatcher::RecordMatcher(store::FieldSet inUse, const CriterionTexts& texts, LetterCase letters)
    : letters_(letters) {
    for (int f = 0; f < store::FieldCount; ++f) {
        if (!(inUse & store::FieldBit(static_cast<store::Field>(f))))
            continue;
        const store::FieldLayout& layout = store::Fields[static_cast<std::size_t>(f)];
        prefix_ = std::max(prefix_, static_cast<std::size_t>(layout.offset + layout.width));
        const std::string& text = texts[static_cast<std::size_t>(f)];
        // An empty criterion is in every field.
        if (text.empty())
            continue;
        if (text.size() > static_cast<std::size_t>(layout.width))
            never_ = true;
        Needle n;
        n.offset = layout.offset;
        n.width = layout.width;
        n.mask = store::FieldMask(static_cast<store::Field>(f));
        n.bytes = letters == LetterCase::Ignored ? shared::UpperAscii(text) : text;
        n.checkStart = shared::IsTrimmedByte(static_cast<uint8_t>(n.bytes.front()));
        n.checkEnd = shared::IsTrimmedByte(static_cast<uint8_t>(n.bytes.back()));
        if (letters == LetterCase::Kept)
            for (char& c : n.bytes)
                c = static_cast<char>(static_cast<uint8_t>(c) ^ n.mask);
        needles_.push_back(std::move(n));
    }
    // At first the longest criterion is taken to fail most often. The
    // outcome is the same in any order.
    std::stable_sort(needles_.begin(), needles_.end(), [](const Needle& a, const Needle& b) {
        return a.bytes.size() > b.bytes.size();
    });
}

bool RecordMatcher::Occurs(const Needle& n, const char* stored) const {
    const char* field = stored + n.offset;
    if (letters_ == LetterCase::Kept)
        return Find(reinterpret_cast<const uint8_t*>(field), n.width, n.bytes, n.checkStart,
                    n.checkEnd, n.mask);
    uint8_t plain[BufferBytes];
    DecodeUpper(field, n.width, n.mask, plain);
    return Find(plain, n.width, n.bytes, n.checkStart, n.checkEnd, 0);
}

bool RecordMatcher::Matches(const char* stored) {
    if (never_)
        return false;
    // Every so many records the criteria that failed most go first, and the
    // counts start again at half.
    constexpr uint32_t Reorder = 512;
    if (++tested_ == Reorder && needles_.size() > 1) {
        tested_ = 0;
        std::stable_sort(needles_.begin(), needles_.end(),
                         [](const Needle& a, const Needle& b) { return a.fails > b.fails; });
        for (Needle& n : needles_)
            n.fails /= 2;
    }
    for (Needle& n : needles_)
        if (!Occurs(n, stored)) {
            ++n.fails;
            return false;
        }
    return true;
}

} // namespace search
