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

} // namespace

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

void AppendListingProperties(const CardFields& fields, VcardVersion version, std::string& out,
                             unsigned only) {
    const bool v4 = version == VcardVersion::V4;
    std::string line;
    auto property = [&](const char* head, std::string_view value) {
        line = head;
        AppendText(value, line);
        AppendFolded(line, out);
    };
    auto wanted = [&](store::Field f) { return (only >> f & 1u) && !fields[f].empty(); };
    const std::string_view name = fields[store::Name];
    if (only >> store::Name & 1u) {
        property("FN:", name);
        // "FAMILY, GIVEN" as the program's listings and the import write names;
        // a name without a comma is all family name.
        const std::size_t comma = name.find(',');
        line = "N:";
        AppendText(name.substr(0, comma), line);
        line += ';';
        if (comma != std::string_view::npos) {
            std::string_view given = name.substr(comma + 1);
            while (!given.empty() && given.front() == ' ')
                given.remove_prefix(1);
            AppendText(given, line);
        }
        line += ";;;";
        AppendFolded(line, out);
    }
    if (wanted(store::Phone))
        property(v4 ? "TEL;TYPE=work,voice;PREF=1:" : "TEL;TYPE=WORK,VOICE,PREF:",
                 fields[store::Phone]);
    if (wanted(store::Fax))
        property(v4 ? "TEL;TYPE=fax:" : "TEL;TYPE=FAX:", fields[store::Fax]);
    const std::string_view address = fields[store::Address];
    if (wanted(store::Address)) {
        // The address is one free text: the street of the structured value,
        // and its label as the text to print.
        if (v4) {
            line = "ADR;LABEL=";
            AppendQuotedParameter(address, line);
            line += ":;;";
        } else {
            line = "ADR:;;";
        }
        AppendText(address, line);
        line += ";;;;";
        AppendFolded(line, out);
        if (!v4)
            property("LABEL:", address);
    }
    if (wanted(store::Website))
        property("URL:", fields[store::Website]);
    if (wanted(store::Email))
        property("EMAIL:", fields[store::Email]);
    if (wanted(store::Notes))
        property("NOTE:", fields[store::Notes]);
    if (wanted(store::Type))
        property("CATEGORIES:", fields[store::Type]);
}

void AppendCard(const CardFields& fields, VcardVersion version, std::string_view uid,
                std::string& out) {
    out += version == VcardVersion::V4 ? "BEGIN:VCARD\r\nVERSION:4.0\r\n"
                                       : "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    std::string line = "UID:";
    AppendText(uid, line);
    AppendFolded(line, out);
    AppendListingProperties(fields, version, out);
    out += "END:VCARD\r\n";
}

} // namespace qln
