#include "cardmerge.h"

#include "shared/strings.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace listsync {

namespace {

using shared::EqualsIgnoreCase;
using shared::Trimmed;

// One content line of a card: its physical lines (numbered from 1, as the
// import numbers them), its property name without a group, and whether it
// stands in the card itself rather than in a card inside it.
struct ContentLine {
    std::size_t first = 0; // the number of its first physical line
    std::size_t begin = 0; // its bytes in the card, line ends included
    std::size_t end = 0;
    std::string_view name;
    std::string_view value; // of its first physical line
    bool top = false;
};

// The content lines, physical lines split as the import splits them (CR
// LF, LF or a lone CR) and joined where the next begins with a space or tab.
std::vector<ContentLine> ContentLines(const std::string& card) {
    struct Physical {
        std::size_t begin, textEnd, end;
    };
    std::vector<Physical> physical;
    std::size_t pos = card.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const std::size_t n = card.size();
    while (pos < n) {
        const void* lf = std::memchr(card.data() + pos, '\n', n - pos);
        std::size_t textEnd =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - card.data()) : n;
        std::size_t next = textEnd < n ? textEnd + 1 : n;
        const void* cr = std::memchr(card.data() + pos, '\r', textEnd - pos);
        if (cr) {
            const std::size_t at =
                static_cast<std::size_t>(static_cast<const char*>(cr) - card.data());
            next = at + 1 == textEnd ? next : at + 1;
            textEnd = at;
        }
        physical.push_back({pos, textEnd, next});
        pos = next;
    }
    std::vector<ContentLine> lines;
    int depth = 0;
    for (std::size_t i = 0; i < physical.size(); ++i) {
        ContentLine c;
        c.first = i + 1;
        c.begin = physical[i].begin;
        const std::string_view text(card.data() + physical[i].begin,
                                    physical[i].textEnd - physical[i].begin);
        while (i + 1 < physical.size() && physical[i + 1].begin < physical[i + 1].textEnd &&
               (card[physical[i + 1].begin] == ' ' || card[physical[i + 1].begin] == '\t'))
            ++i;
        c.end = physical[i].end;
        std::size_t k = 0;
        while (k < text.size() && text[k] != ';' && text[k] != ':')
            ++k;
        c.name = text.substr(0, k);
        const std::size_t dot = c.name.rfind('.');
        if (dot != std::string_view::npos)
            c.name.remove_prefix(dot + 1);
        const std::size_t colon = text.find(':');
        c.value = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
        const bool begin =
            EqualsIgnoreCase(c.name, "BEGIN") && EqualsIgnoreCase(Trimmed(c.value), "VCARD");
        const bool end =
            EqualsIgnoreCase(c.name, "END") && EqualsIgnoreCase(Trimmed(c.value), "VCARD");
        if (begin)
            ++depth;
        c.top = depth == 1;
        if (end)
            --depth;
        lines.push_back(c);
    }
    return lines;
}

// The first content line of the card itself of that property; -1 when none.
int FirstOf(const std::vector<ContentLine>& lines, std::string_view name) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].top && EqualsIgnoreCase(lines[i].name, name))
            return static_cast<int>(i);
    return -1;
}

int AtLine(const std::vector<ContentLine>& lines, std::size_t first) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].first == first)
            return static_cast<int>(i);
    return -1;
}

bool FieldDiffers(const std::string& a, const char* b, store::Field f) {
    const store::FieldLayout& l = store::Fields[f];
    return a.compare(static_cast<std::size_t>(l.offset), static_cast<std::size_t>(l.width),
                     b + l.offset, static_cast<std::size_t>(l.width)) != 0;
}

} // namespace

CardVersion VersionOf(const std::string& card) {
    const std::vector<ContentLine> lines = ContentLines(card);
    const int v = FirstOf(lines, "VERSION");
    return v >= 0 && Trimmed(lines[static_cast<std::size_t>(v)].value) == "4.0" ? CardVersion::V4
                                                                                : CardVersion::V3;
}

std::string UidOf(const std::string& card) {
    const std::vector<ContentLine> lines = ContentLines(card);
    const int u = FirstOf(lines, "UID");
    if (u < 0)
        return "";
    // The value unfolded.
    const ContentLine& c = lines[static_cast<std::size_t>(u)];
    const std::string text = card.substr(c.begin, c.end - c.begin);
    std::string unfolded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t'))
                ++i;
            continue;
        }
        unfolded += text[i];
    }
    const std::size_t colon = unfolded.find(':');
    return colon == std::string::npos ? "" : std::string(Trimmed(unfolded.substr(colon + 1)));
}

std::string MergeListing(const std::string& card, const CardListing& read, const char* plain,
                         CardCodec& codec) {
    const std::vector<ContentLine> lines = ContentLines(card);
    const CardVersion version = VersionOf(card);
    // For each content line, the field whose change removes it; for each
    // field, the line before which its new properties go (-1: before END).
    std::vector<int> removedBy(lines.size(), -1);
    std::array<int, store::FieldCount> at;
    at.fill(-1);
    std::array<bool, store::FieldCount> changed{};
    for (int f = 0; f < store::FieldCount; ++f) {
        const auto field = static_cast<store::Field>(f);
        changed[f] = FieldDiffers(read.plain, plain, field);
        if (!changed[f])
            continue;
        std::vector<int> targets;
        const int from = read.lines[f] ? AtLine(lines, read.lines[f]) : -1;
        switch (field) {
        case store::Name:
            targets = {FirstOf(lines, "FN"), FirstOf(lines, "N")};
            break;
        case store::Type:
            // A type read from ORG leaves the organisation as it is: the new
            // categories stand before it.
            if (from >= 0 &&
                EqualsIgnoreCase(lines[static_cast<std::size_t>(from)].name, "CATEGORIES"))
                targets = {from};
            break;
        case store::Address:
            targets = {from};
            if (version == CardVersion::V3)
                targets.push_back(FirstOf(lines, "LABEL"));
            break;
        default:
            targets = {from};
        }
        for (int t : targets) {
            if (t < 0 || removedBy[static_cast<std::size_t>(t)] >= 0)
                continue;
            removedBy[static_cast<std::size_t>(t)] = f;
            if (at[f] < 0 || t < at[f])
                at[f] = t;
        }
    }
    std::string out;
    out.reserve(card.size() + 256);
    out.append(card, 0, lines.empty() ? card.size() : lines[0].begin);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ContentLine& c = lines[i];
        const bool end = c.top && EqualsIgnoreCase(c.name, "END");
        for (int f = 0; f < store::FieldCount; ++f)
            if (changed[f] && (at[f] == static_cast<int>(i) || (end && at[f] < 0)))
                out += codec.Properties(plain, version, static_cast<store::Field>(f));
        if (removedBy[i] < 0)
            out.append(card, c.begin, c.end - c.begin);
    }
    return out;
}

} // namespace listsync
