#include "csv.h"

#include "refusal.h"

#include <string_view>

namespace qln {

const std::vector<std::string> CsvColumns = {"name",    "type",    "phone", "fax",
                                             "address", "website", "email", "notes"};

namespace {

bool NeedsQuotes(const std::string& s) {
    return s.find_first_of(",\"\r\n") != std::string::npos;
}

// The position of the next comma, quote, CR or LF from pos, or the end.
std::size_t NextSpecial(const std::string& text, std::size_t pos) {
    const std::size_t n = text.size();
    const char* p = text.data();
    while (pos < n) {
        char c = p[pos];
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return pos;
        ++pos;
    }
    return n;
}

} // namespace

const char* const Utf8ByteOrderMark = "\xEF\xBB\xBF";

std::string SpreadsheetValue(const std::string& value) {
    if (!value.empty() && std::string_view("=+-@\t\r").find(value[0]) != std::string_view::npos)
        return "'" + value;
    return value;
}

std::string CsvRow(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        const std::string& f = fields[i];
        if (!NeedsQuotes(f)) {
            out += f;
            continue;
        }
        out += '"';
        for (char c : f) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
    return out;
}

CsvReader::CsvReader(const std::string& text) : text_(text) {
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos_ = 3;
}

bool CsvReader::Next(std::vector<std::string>& fields) {
    const std::size_t n = text_.size();
    if (pos_ >= n) {
        fields.clear();
        return false;
    }
    ++row_;
    line_ = nextLine_;
    auto fail = [this](const std::string& why) -> Refusal {
        return Refusal("row " + std::to_string(row_) + " (line " + std::to_string(line_) +
                       "): " + why);
    };
    // The strings of the previous row are reused, so a row costs no allocation.
    std::size_t count = 0;
    for (;;) {
        if (fields.size() <= count)
            fields.emplace_back();
        std::string& field = fields[count++];
        field.clear();
        if (pos_ < n && text_[pos_] == '"') {
            // A quoted field runs to the quote that is not doubled.
            ++pos_;
            for (;;) {
                if (pos_ >= n)
                    throw fail("a quoted field is not closed");
                char c = text_[pos_++];
                if (c == '"') {
                    if (pos_ < n && text_[pos_] == '"') {
                        field += '"';
                        ++pos_;
                        continue;
                    }
                    break;
                }
                if (c == '\n')
                    ++nextLine_;
                field += c;
            }
            if (pos_ < n && text_[pos_] != ',' && text_[pos_] != '\r' && text_[pos_] != '\n')
                throw fail("text follows a closing quote");
        } else {
            std::size_t end = NextSpecial(text_, pos_);
            if (end < n && text_[end] == '"')
                throw fail("a quote inside a field that is not quoted");
            field.assign(text_, pos_, end - pos_);
            pos_ = end;
        }
        if (pos_ >= n) {
            fields.resize(count);
            return true;
        }
        char c = text_[pos_++];
        if (c == ',')
            continue;
        if (c == '\r') {
            if (pos_ < n && text_[pos_] == '\n') {
                ++pos_;
                ++nextLine_;
                fields.resize(count);
                return true;
            }
            throw fail("a CR outside quotes that does not end the row");
        }
        ++nextLine_; // a lone LF ends the row too
        fields.resize(count);
        return true;
    }
}

} // namespace qln
