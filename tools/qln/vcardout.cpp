#include "vcardout.h"

namespace qln {

namespace {

// The longest line, in octets, its line end left out.
constexpr std::size_t LineOctets = 75;

// A text value: backslash, comma and semicolon escaped, every line end (CR LF,
// CR or LF) written as \n.
void AppendText(std::string_view text, std::string& line) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case ',':
            line += "\\,";
            break;
        case ';':
            line += "\\;";
            break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            line += "\\n";
            break;
        case '\n':
            line += "\\n";
            break;
        default:
            line += c;
        }
    }
}

// A parameter value in double quotes, with the caret escapes of RFC 6868: ^^
// for a caret, ^' for a double quote, ^n for a line end.
void AppendQuotedParameter(std::string_view text, std::string& line) {
    line += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '^') {
            line += "^^";
        } else if (c == '"') {
            line += "^'";
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            line += "^n";
        } else {
            line += c;
        }
    }
    line += '"';
}

// One content line, folded: a line end and a space before each octet that
// would pass the 75th of its line, never inside a UTF-8 character.
void AppendFolded(std::string_view line, std::string& out) {
    std::size_t room = LineOctets;
    while (line.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        if (cut == 0)
            cut = room;
        out.append(line.data(), cut);
        out += "\r\n ";
        line.remove_prefix(cut);
        room = LineOctets - 1;
    }
    out.append(line.data(), line.size());
    out += "\r\n";
}

} // namespace

void AppendCard(const std::array<std::string_view, store::FieldCount>& fields, std::string& out) {
    std::string line;
    auto property = [&](const char* head, std::string_view value) {
        line = head;
        AppendText(value, line);
        AppendFolded(line, out);
    };
    out += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    property("FN:", fields[store::Name]);
    if (!fields[store::Phone].empty())
        property("TEL;TYPE=voice:", fields[store::Phone]);
    if (!fields[store::Fax].empty())
        property("TEL;TYPE=fax:", fields[store::Fax]);
    const std::string_view address = fields[store::Address];
    if (!address.empty()) {
        // The address is one free text: the street of the structured value,
        // and its label as the text to print.
        line = "ADR;LABEL=";
        AppendQuotedParameter(address, line);
        line += ":;;";
        AppendText(address, line);
        line += ";;;;";
        AppendFolded(line, out);
    }
    if (!fields[store::Website].empty())
        property("URL:", fields[store::Website]);
    if (!fields[store::Email].empty())
        property("EMAIL:", fields[store::Email]);
    if (!fields[store::Notes].empty())
        property("NOTE:", fields[store::Notes]);
    if (!fields[store::Type].empty())
        property("CATEGORIES:", fields[store::Type]);
    out += "END:VCARD\r\n";
}

} // namespace qln
