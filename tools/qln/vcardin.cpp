#include "vcardin.h"

#include "csv.h"
#include "refusal.h"

#include "shared/codepage.h"
#include "shared/strings.h"

#include <cstring>
#include <vector>

namespace qln {

namespace {

using shared::EqualsIgnoreCase;

bool StartsNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

using shared::Trimmed;

std::string_view Unquoted(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        return v.substr(1, v.size() - 2);
    return v;
}

// A text with its backslash escapes undone: \\, \n and \N (a line end), \,
// \; and \:. Any other backslash stays as it is, with the character after it.
void AppendUnescaped(std::string_view s, std::string& out) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c != '\\' || i + 1 == s.size()) {
            out += c;
            continue;
        }
        const char e = s[++i];
        if (e == 'n' || e == 'N')
            out += '\n';
        else if (e == '\\' || e == ',' || e == ';' || e == ':')
            out += e;
        else
            (out += '\\') += e;
    }
}

std::string Unescaped(std::string_view s) {
    std::string out;
    AppendUnescaped(s, out);
    return out;
}

// The parts of s between the separators that no backslash escapes, into
// parts (reused from card to card).
void SplitUnescapedInto(std::string_view s, char separator, std::vector<std::string_view>& parts) {
    parts.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == separator) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(s.substr(start));
}

// Appends a text, trimmed, after the separator where out holds text already;
// nothing for a blank text.
void AppendJoined(std::string& out, std::string_view text, std::string_view separator) {
    text = Trimmed(text);
    if (text.empty())
        return;
    if (!out.empty())
        out += separator;
    out += text;
}

// The same, as a list of its own.
std::vector<std::string_view> SplitUnescaped(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    SplitUnescapedInto(s, separator, parts);
    return parts;
}

// The non-empty texts joined by a separator.
std::string Joined(const std::vector<std::string>& texts, std::string_view separator) {
    std::string out;
    for (const std::string& t : texts) {
        if (Trimmed(t).empty())
            continue;
        if (!out.empty())
            out += separator;
        out += Trimmed(t);
    }
    return out;
}

// Every line end (CR LF, CR or LF) as CR LF, where the field holds lines, or
// as one space.
void NormaliseLineEnds(std::string& s, bool lines) {
    if (s.find_first_of("\r\n") == std::string::npos)
        return;
    std::string out;
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
            ++i;
        out += lines ? "\r\n" : " ";
    }
    s = std::move(out);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = shared::UpperAsciiByte(c);
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Quoted-printable: =XX is the byte of those two hex digits, a lone = at the
// end joins the next line (joined already); false for any other =.
bool DecodeQuotedPrintable(std::string_view s, std::string& out) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '=') {
            out += s[i];
            continue;
        }
        if (i + 1 == s.size())
            break;
        const int hi = i + 2 < s.size() ? HexDigit(s[i + 1]) : -1;
        const int lo = hi >= 0 ? HexDigit(s[i + 2]) : -1;
        if (lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool DecodeBase64(std::string_view s, std::string& out) {
    uint32_t bits = 0;
    int count = 0;
    bool ended = false;
    for (char c : s) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=') {
            ended = true;
            continue;
        } else if (c == ' ' || c == '\t') {
            continue;
        } else {
            return false;
        }
        if (ended)
            return false;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return true;
}

bool IsBase64Line(std::string_view s) {
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '+' || c == '/' || c == '=' || c == ' ' || c == '\t'))
            return false;
    return true;
}

// The telephone kinds that are no voice number.
bool IsOtherKind(std::string_view type) {
    for (const char* kind : {"fax", "pager", "modem", "bbs", "textphone", "text", "video"})
        if (EqualsIgnoreCase(type, kind))
            return true;
    return false;
}

// The properties a listing is made of.
enum class Property { Version, Fn, N, Org, Tel, Adr, Label, Url, Email, Note, Categories, Other };

Property PropertyOf(std::string_view name) {
    static const std::pair<std::string_view, Property> names[] = {
        {"FN", Property::Fn},          {"N", Property::N},
        {"TEL", Property::Tel},        {"ADR", Property::Adr},
        {"EMAIL", Property::Email},    {"URL", Property::Url},
        {"NOTE", Property::Note},      {"ORG", Property::Org},
        {"LABEL", Property::Label},    {"CATEGORIES", Property::Categories},
        {"VERSION", Property::Version}};
    for (const auto& [text, property] : names)
        if (EqualsIgnoreCase(name, text))
            return property;
    return Property::Other;
}

// The texts a card gives, each from the first property of its kind that is
// not empty.
enum Slot { Fn, N, Org, Phone, Fax, Adr, Label, Url, Email, Note, Categories, SlotCount };

struct Param {
    std::string_view name; // empty for a bare value of vCard 2.1 ("TEL;FAX:")
    std::string_view value;
};

class VcardReader {
public:
    VcardReader(TextStream& text, const std::string& shown, std::vector<CardSources>* sources)
        : text_(text), shown_(shown), sources_(sources) {
        if (text_.From(0, 3).substr(0, 3) == "\xEF\xBB\xBF")
            pos_ = 3;
    }

    void Read(NewRows& rows) {
        while (NextContentLine()) {
            ParseContentLine();
            if (depth_ == 0) {
                if (!IsBeginCard())
                    Fail(lineStart_, "text outside a card; a card begins with BEGIN:VCARD");
                StartCard();
                continue;
            }
            TakeProperty(rows);
        }
        if (depth_ > 0)
            Fail(cardLine_, "the card has no END:VCARD");
    }

private:
    // A refusal that names the card being read, or only the line outside one.
    [[noreturn]] void Fail(std::size_t line, const std::string& why) const {
        if (depth_ > 0)
            FailCard(line, why);
        throw Refusal(shown_ + " line " + std::to_string(line) + ": " + why);
    }
    [[noreturn]] void FailCard(std::size_t line, const std::string& why) const {
        throw Refusal(shown_ + " card " + std::to_string(cardNumber_) + " (line " +
                      std::to_string(line) + "): " + why);
    }

    // ---- Lines ------------------------------------------------------------

    // The next line as the file holds it, without its line end (CR LF, LF or
    // a lone CR).
    bool NextPhysical(std::string_view& line) {
        if (!text_.Has(pos_))
            return false;
        // The line, its end and the byte after it in memory, so that a look
        // at the next line's first byte keeps the line where it is.
        std::size_t want = 256;
        for (;;) {
            const std::string_view rest = text_.From(pos_, want);
            std::size_t end = 0;
            while (end < rest.size() && rest[end] != '\n' && rest[end] != '\r')
                ++end;
            const bool ended = rest.size() < want; // the text ends within rest
            if (end == rest.size() && !ended) {
                want = rest.size() * 2;
                continue;
            }
            if (end < rest.size() && end + 2 >= rest.size() && !ended) {
                want = end + 3;
                continue;
            }
            std::size_t next = end;
            if (end < rest.size())
                next = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n'
                           ? end + 2
                           : end + 1;
            line = rest.substr(0, end);
            pos_ += next;
            ++lineNo_;
            return true;
        }
    }

    bool FoldedNext() {
        return text_.Has(pos_) && (text_.At(pos_) == ' ' || text_.At(pos_) == '\t');
    }

    // The next content line that is not blank, its folds undone: a line end
    // followed by a space or tab joins the lines, the space or tab dropped
    // (kept in vCard 2.1, which folds only where a space stands).
    bool NextContentLine() {
        for (;;) {
            std::string_view first;
            if (!NextPhysical(first))
                return false;
            lineStart_ = lineNo_;
            if (FoldedNext()) {
                joined_.assign(first.data(), first.size());
                std::string_view more;
                while (FoldedNext() && NextPhysical(more))
                    joined_.append(v21_ ? more : more.substr(1));
                line_ = joined_;
            } else {
                line_ = first;
            }
            if (!Trimmed(line_).empty())
                return true;
        }
    }

    // [group.]name *(;param) : value, with param name=value or, in vCard
    // 2.1, a bare value; a parameter value may be quoted.
    void ParseContentLine() {
        Split();
        if (!IsQuotedPrintable() || value_.empty() || value_.back() != '=')
            return;
        // A quoted-printable value that ends with = goes on on the next line.
        if (line_.data() != joined_.data())
            joined_.assign(line_.data(), line_.size());
        std::string_view more;
        while (!joined_.empty() && joined_.back() == '=' && NextPhysical(more)) {
            joined_.pop_back();
            joined_.append(more.data(), more.size());
        }
        line_ = joined_;
        Split();
    }

    void Split() {
        params_.clear();
        const std::string_view s = line_;
        std::size_t i = 0;
        while (i < s.size() && s[i] != ';' && s[i] != ':')
            ++i;
        name_ = s.substr(0, i);
        const std::size_t dot = name_.rfind('.');
        if (dot != std::string_view::npos)
            name_.remove_prefix(dot + 1);
        while (i < s.size() && s[i] == ';') {
            const std::size_t start = ++i;
            bool quoted = false;
            while (i < s.size() && (quoted || (s[i] != ';' && s[i] != ':'))) {
                if (s[i] == '"')
                    quoted = !quoted;
                ++i;
            }
            const std::string_view p = s.substr(start, i - start);
            const std::size_t equals = p.find('=');
            if (equals == std::string_view::npos)
                params_.push_back({std::string_view(), Trimmed(p)});
            else
                params_.push_back({Trimmed(p.substr(0, equals)), Trimmed(p.substr(equals + 1))});
        }
        if (i >= s.size())
            Fail(lineStart_, "a line without a colon; each line of a card is NAME:VALUE");
        value_ = s.substr(i + 1);
    }

    std::string_view ParamValue(std::string_view name) const {
        for (const Param& p : params_)
            if (EqualsIgnoreCase(p.name, name))
                return Unquoted(p.value);
        return {};
    }

    // The kinds the TYPE parameters (and bare values) give, one by one.
    template <class Visit> void EachType(Visit&& visit) {
        for (const Param& p : params_) {
            if (!p.name.empty() && !EqualsIgnoreCase(p.name, "TYPE"))
                continue;
            SplitUnescapedInto(Unquoted(p.value), ',', types_);
            for (std::string_view t : types_)
                visit(Trimmed(t));
        }
    }

    bool IsQuotedPrintable() const {
        for (const Param& p : params_)
            if ((p.name.empty() || EqualsIgnoreCase(p.name, "ENCODING")) &&
                EqualsIgnoreCase(Unquoted(p.value), "QUOTED-PRINTABLE"))
                return true;
        return false;
    }

    bool IsBase64() const {
        for (const Param& p : params_)
            if ((p.name.empty() && EqualsIgnoreCase(p.value, "BASE64")) ||
                (EqualsIgnoreCase(p.name, "ENCODING") &&
                 (EqualsIgnoreCase(Unquoted(p.value), "BASE64") ||
                  EqualsIgnoreCase(Unquoted(p.value), "B"))))
                return true;
        return false;
    }

    bool IsBeginCard() const {
        return EqualsIgnoreCase(name_, "BEGIN") && EqualsIgnoreCase(Trimmed(value_), "VCARD");
    }
    bool IsEndCard() const {
        return EqualsIgnoreCase(name_, "END") && EqualsIgnoreCase(Trimmed(value_), "VCARD");
    }

    // vCard 2.1 ends the lines of a base64 value with a blank line, and some
    // writers leave those lines unfolded: they belong to the value.
    void SkipBase64Lines() {
        for (;;) {
            const uint64_t pos = pos_;
            const std::size_t lineNo = lineNo_;
            std::string_view next;
            if (!NextPhysical(next))
                return;
            if (Trimmed(next).empty())
                return;
            if (!IsBase64Line(next)) {
                pos_ = pos;
                lineNo_ = lineNo;
                return;
            }
        }
    }

    // ---- Values -----------------------------------------------------------

    // The value as UTF-8, its transfer encoding and character set undone;
    // the escapes stay.
    const std::string& DecodedValue() {
        decoded_.clear();
        std::string_view raw = value_;
        if (IsQuotedPrintable()) {
            raw_.clear();
            if (!DecodeQuotedPrintable(value_, raw_))
                Fail(lineStart_, "the quoted-printable value holds an = that is not =XX");
            raw = raw_;
        } else if (IsBase64()) {
            raw_.clear();
            if (!DecodeBase64(value_, raw_))
                Fail(lineStart_, "the base64 value holds a character that is not base64");
            raw = raw_;
        }
        const std::string_view charset = ParamValue("CHARSET");
        if (!charset.empty()) {
            switch (shared::CharsetToUtf8(charset, raw, decoded_)) {
            case shared::CharsetText::Converted:
                return decoded_;
            case shared::CharsetText::UnknownCharset:
                Fail(lineStart_, "the character set \"" + std::string(charset.substr(0, 40)) +
                                     "\" is not known");
            case shared::CharsetText::NotInCharset:
                Fail(lineStart_,
                     "the value is not text in its character set " + std::string(charset));
            }
        }
        if (shared::IsUtf8(raw)) {
            decoded_.assign(raw.data(), raw.size());
            return decoded_;
        }
        // A card of 2.1 without CHARSET is in the writer's own code page,
        // which on the desktops that write them is mostly Windows-1252.
        if (v21_ &&
            shared::CharsetToUtf8("WINDOWS-1252", raw, decoded_) == shared::CharsetText::Converted)
            return decoded_;
        Fail(lineStart_, "the value is not UTF-8; a CHARSET parameter must name its character set");
    }

    // ---- Cards ------------------------------------------------------------

    void StartCard() {
        depth_ = 1;
        ++cardNumber_;
        cardLine_ = lineStart_;
        v21_ = false;
        for (std::size_t s = 0; s < SlotCount; ++s) {
            slots_[s].clear();
            slotLines_[s] = 0;
        }
        phoneRank_ = NotPreferred;
    }

    void Set(Slot slot, std::string&& text) {
        slots_[slot] = std::move(text);
        Mark(slot);
    }
    // The text of a value, its escapes undone.
    void SetUnescaped(Slot slot, std::string_view escaped) {
        slots_[slot].clear();
        AppendUnescaped(escaped, slots_[slot]);
        Mark(slot);
    }
    // A slot holds its text once the text is not blank.
    void Mark(Slot slot) {
        if (Trimmed(slots_[slot]).empty())
            slots_[slot].clear();
        else
            slotLines_[slot] = lineStart_;
    }
    bool Has(Slot slot) const { return slotLines_[slot] != 0; }

    // The components of a structured value (N, ADR, ORG), each unescaped; in
    // vCard 3.0 and 4.0 a component's list of values joined by a space.
    std::vector<std::string> Components(std::string_view value, bool listsBySpace) {
        std::vector<std::string> out;
        for (std::string_view c : SplitUnescaped(value, ';')) {
            if (!listsBySpace || v21_) {
                out.push_back(Unescaped(c));
                continue;
            }
            std::vector<std::string> values;
            for (std::string_view v : SplitUnescaped(c, ','))
                values.push_back(Unescaped(v));
            out.push_back(Joined(values, " "));
        }
        return out;
    }

    // "Family, Prefix Given Additional Suffix".
    std::string NameFromN(std::string_view value) {
        std::vector<std::string> c = Components(value, true);
        c.resize(5);
        const std::string rest = Joined({c[3], c[1], c[2], c[4]}, " ");
        return Joined({c[0], rest}, ", ");
    }

    // Post box, extended address and street each on a line, then the
    // locality, region and postal code ("Springfield, IL 62701"), then the
    // country.
    void SetAddressFromAdr(std::string_view value) {
        SplitUnescapedInto(value, ';', pieces_);
        for (std::size_t k = 0; k < parts_.size(); ++k) {
            parts_[k].clear();
            if (k < pieces_.size())
                AppendUnescaped(pieces_[k], parts_[k]);
        }
        scratch_.clear();
        AppendJoined(scratch_, parts_[3], ", ");
        AppendJoined(scratch_, parts_[4], ", ");
        AppendJoined(scratch_, parts_[5], " ");
        std::string& address = slots_[Adr];
        address.clear();
        for (std::string_view line :
             {std::string_view(parts_[0]), std::string_view(parts_[1]), std::string_view(parts_[2]),
              std::string_view(scratch_), std::string_view(parts_[6])})
            AppendJoined(address, line, "\n");
        Mark(Adr);
    }

    // A LABEL parameter of vCard 4.0, with the caret escapes of RFC 6868.
    static std::string CaretDecoded(std::string_view v) {
        std::string out;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '^' && i + 1 < v.size()) {
                const char e = v[i + 1];
                if (e == 'n' || e == 'N' || e == '^' || e == '\'') {
                    out += e == '^' ? '^' : e == '\'' ? '"' : '\n';
                    ++i;
                    continue;
                }
            }
            out += v[i];
        }
        return out;
    }

    // How much a number is preferred: PREF=1 (4.0's PREF runs from 1, the
    // most preferred, to 100) or TYPE=pref (3.0 and 2.1) ranks 1; a number
    // without either ranks below every marked one.
    int Preference() {
        int rank = NotPreferred;
        EachType([&](std::string_view t) {
            if (EqualsIgnoreCase(t, "pref"))
                rank = 1;
        });
        const std::string_view pref = Trimmed(ParamValue("PREF"));
        int value = 0;
        for (char c : pref) {
            if (c < '0' || c > '9' || value > 100) {
                value = 0;
                break;
            }
            value = value * 10 + (c - '0');
        }
        if (value >= 1 && value < rank)
            rank = value;
        return rank;
    }

    void TakeTel() {
        bool fax = false, voice = false, other = false;
        EachType([&](std::string_view t) {
            fax = fax || EqualsIgnoreCase(t, "fax");
            voice = voice || EqualsIgnoreCase(t, "voice") || EqualsIgnoreCase(t, "cell");
            other = other || IsOtherKind(t);
        });
        // A number of no kind but the others is a voice number, as vCard's
        // default type says.
        voice = voice || !other;
        // The phone is the most preferred voice number, the first of them
        // among equals.
        const int rank = voice ? Preference() : NotPreferred;
        const bool asPhone = voice && (!Has(Phone) || rank < phoneRank_);
        if (asPhone)
            phoneRank_ = rank;
        const bool asFax = fax && !Has(Fax);
        if (!asPhone && !asFax)
            return;
        scratch_.clear();
        AppendUnescaped(DecodedValue(), scratch_);
        std::string_view v = Trimmed(scratch_);
        if (StartsNoCase(v, "tel:")) {
            v.remove_prefix(4);
            v = v.substr(0, v.find(';'));
        }
        for (Slot slot : {Phone, Fax}) {
            if (slot == Phone ? !asPhone : !asFax)
                continue;
            slots_[slot].assign(v.data(), v.size());
            Mark(slot);
        }
    }

    void TakeProperty(NewRows& rows) {
        if (IsBeginCard()) {
            // A card inside a card (vCard 2.1's AGENT) is not a listing.
            ++depth_;
            return;
        }
        if (IsEndCard()) {
            if (--depth_ == 0)
                FinishCard(rows);
            return;
        }
        if (depth_ > 1)
            return;
        switch (PropertyOf(name_)) {
        case Property::Version: {
            const std::string_view v = Trimmed(value_);
            if (v != "2.1" && v != "3.0" && v != "4.0")
                Fail(lineStart_,
                     "the version \"" + std::string(v.substr(0, 20)) + "\" is not 2.1, 3.0 or 4.0");
            v21_ = v == "2.1";
            break;
        }
        case Property::Fn:
            if (!Has(Fn))
                SetUnescaped(Fn, DecodedValue());
            break;
        case Property::N:
            if (!Has(N))
                Set(N, NameFromN(DecodedValue()));
            break;
        case Property::Org:
            if (!Has(Org))
                Set(Org, Joined(Components(DecodedValue(), false), ", "));
            break;
        case Property::Tel:
            TakeTel();
            break;
        case Property::Adr:
            if (!Has(Adr)) {
                const std::string_view label = ParamValue("LABEL");
                if (!label.empty() && !Has(Label))
                    Set(Label, CaretDecoded(label));
                SetAddressFromAdr(DecodedValue());
            }
            break;
        case Property::Label:
            if (!Has(Label))
                SetUnescaped(Label, DecodedValue());
            break;
        case Property::Url:
            if (!Has(Url))
                SetUnescaped(Url, DecodedValue());
            break;
        case Property::Email:
            if (!Has(Email))
                SetUnescaped(Email, DecodedValue());
            break;
        case Property::Note:
            if (!Has(Note))
                SetUnescaped(Note, DecodedValue());
            break;
        case Property::Categories:
            if (!Has(Categories)) {
                SplitUnescapedInto(DecodedValue(), ',', pieces_);
                std::string& type = slots_[Categories];
                type.clear();
                for (std::string_view v : pieces_) {
                    scratch_.clear();
                    AppendUnescaped(v, scratch_);
                    AppendJoined(type, scratch_, ", ");
                }
                Mark(Categories);
            }
            break;
        case Property::Other:
            break;
        }
        if (v21_ && IsBase64())
            SkipBase64Lines();
    }

    void FinishCard(NewRows& rows) {
        const Slot nameSlot = Has(Fn) ? Fn : Has(N) ? N : Org;
        if (!Has(nameSlot))
            FailCard(cardLine_, "the card has no name (FN, N or ORG)");
        const Slot addressSlot = Has(Adr) ? Adr : Label;
        // The organisation is the type where the card has no categories and
        // its name is another.
        const Slot typeSlot = Has(Categories) || nameSlot == Org ? Categories : Org;
        const Slot from[store::FieldCount] = {nameSlot,    typeSlot, Phone, Fax,
                                              addressSlot, Url,      Email, Note};
        for (int f = 0; f < store::FieldCount; ++f) {
            fields_[f].swap(slots_[from[f]]); // each keeps its room for the next card
            NormaliseLineEnds(fields_[f], f == store::Address || f == store::Notes);
            values_[f] = fields_[f];
        }
        const std::size_t before = rows.Size();
        rows.Take(values_, [&](int field) {
            const std::size_t line = slotLines_[from[field]];
            return shown_ + " card " + std::to_string(cardNumber_) + " (line " +
                   std::to_string(line ? line : cardLine_) + ")";
        });
        if (rows.Size() == before)
            return; // left out
        if (sources_) {
            CardSources lines;
            for (int f = 0; f < store::FieldCount; ++f)
                lines[f] = Has(from[f]) ? slotLines_[from[f]] : 0;
            sources_->push_back(lines);
        }
    }

    TextStream& text_;
    const std::string& shown_;
    std::vector<CardSources>* sources_;
    uint64_t pos_ = 0;
    std::size_t lineNo_ = 0;

    // The content line and its parts.
    std::string joined_;
    std::string_view line_;
    std::size_t lineStart_ = 0;
    std::string_view name_;
    std::vector<Param> params_;
    std::string_view value_;
    std::string raw_;
    std::string decoded_;
    // Room reused from value to value.
    std::string scratch_;
    std::vector<std::string_view> pieces_;
    std::vector<std::string_view> types_;
    std::array<std::string, 7> parts_;

    // The card being read.
    int depth_ = 0;
    std::size_t cardNumber_ = 0;
    std::size_t cardLine_ = 0;
    bool v21_ = false;
    static constexpr int NotPreferred = 101;
    int phoneRank_ = NotPreferred;
    std::string slots_[SlotCount];
    std::size_t slotLines_[SlotCount] = {};
    std::string fields_[store::FieldCount];
    std::array<std::string_view, store::FieldCount> values_;
};

} // namespace

NewRows ParseVcards(const std::string& text, const std::string& shown, NameCase nameCase,
                    std::vector<CardSources>* sources) {
    NewRows rows(nameCase);
    TextStream stream{std::string_view(text)};
    VcardReader(stream, shown, sources).Read(rows);
    return rows;
}

void ReadVcards(TextStream& text, const std::string& shown, NewRows& rows) {
    VcardReader(text, shown, nullptr).Read(rows);
}

} // namespace qln
