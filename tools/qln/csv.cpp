/*
 * Writes CSV rows and reads them back. CsvRow quotes a field only where it must, and CsvReader
 * undoes this one row per call of Next, moving pos_ forward through a TextStream that may hand out
 * the text in pieces. The reader keeps its row and line numbers as it goes, so that a malformed
 * row can be named in the refusal.
 */
#include "csv.h"

#include "refusal.h"

#include <string_view>

namespace qln {

// Other code indexes these names by field number, so their order must be that of the record's
// fields. Import compares its header row with the whole list, so changing a name makes it refuse
// files exported before.
const std::vector<std::string> CsvColumns = {"name",    "type",    "phone", "fax",
                                             "address", "website", "email", "notes"};

namespace {

bool NeedsQuotes(const std::string& s) {
    return s.find_first_of(",\"\r\n") != std::string::npos;
}

} // namespace

const char* const Utf8ByteOrderMark = "\xEF\xBB\xBF";

std::string SpreadsheetValue(const std::string& value) {
    // For example, "+1 555" becomes "'+1 555". CsvReader does not take the mark off again, so it
    // stays part of the value when such a file is read.
    if (!value.empty() && std::string_view("=+-@\t\r").find(value[0]) != std::string_view::npos)
        return "'" + value;
    return value;
}

// A field a"b,c is written as "a""b,c" with its quotes; a plain one is copied as it is.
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

// text_ is bound to *own_, which works because own_ is declared first and so is built first.
CsvReader::CsvReader(const std::string& text)
    : own_(std::make_unique<TextStream>(std::string_view(text))), text_(*own_) {
    SkipMark();
}

// Only a reference is kept, so the caller's stream must outlive the reader.
CsvReader::CsvReader(TextStream& text) : text_(text) {
    SkipMark();
}

void CsvReader::SkipMark() {
    if (text_.From(0, 3).substr(0, 3) == "\xEF\xBB\xBF")
        pos_ = 3;
}

// A field may span several pieces of the stream, so the loop goes on until it meets a delimiter or
// the end. The delimiter is left at pos_ for Next to judge.
void CsvReader::TakePlain(std::string& field) {
    for (;;) {
        const std::string_view rest = text_.From(pos_);
        if (rest.empty())
            return;
        std::size_t k = 0;
        while (k < rest.size()) {
            const char c = rest[k];
            if (c == ',' || c == '"' || c == '\r' || c == '\n')
                break;
            ++k;
        }
        field.append(rest.data(), k);
        pos_ += k;
        if (k < rest.size())
            return;
    }
}

bool CsvReader::Next(std::vector<std::string>& fields) {
    // The end is tested only where a row would start, so a line end at the end of the text adds no
    // empty row. A blank line elsewhere is a row of one empty field.
    if (!text_.Has(pos_)) {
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
        if (text_.Has(pos_) && text_.At(pos_) == '"') {
            // A quoted field runs to the quote that is not doubled.
            ++pos_;
            for (;;) {
                const std::string_view rest = text_.From(pos_);
                if (rest.empty())
                    throw fail("a quoted field is not closed");
                const std::size_t quote = rest.find('"');
                const std::string_view piece = rest.substr(0, quote);
                for (char c : piece)
                    nextLine_ += c == '\n';
                field.append(piece.data(), piece.size());
                pos_ += piece.size();
                // No quote in this piece: the field goes on in the next one.
                if (quote == std::string_view::npos)
                    continue;
                ++pos_;
                // Asked of the stream and not of the piece, so a doubled quote split between two
                // pieces is still seen as one.
                if (text_.Has(pos_) && text_.At(pos_) == '"') {
                    field += '"';
                    ++pos_;
                    continue;
                }
                break;
            }
            if (text_.Has(pos_) && text_.At(pos_) != ',' && text_.At(pos_) != '\r' &&
                text_.At(pos_) != '\n')
                throw fail("text follows a closing quote");
        } else {
            TakePlain(field);
            if (text_.Has(pos_) && text_.At(pos_) == '"')
                throw fail("a quote inside a field that is not quoted");
        }
        // The last row may end without a line end; "a," there gives two fields, the second empty.
        if (!text_.Has(pos_)) {
            // Drops the strings left over from a longer row before.
            fields.resize(count);
            return true;
        }
        char c = text_.At(pos_++);
        if (c == ',')
            continue;
        if (c == '\r') {
            if (text_.Has(pos_) && text_.At(pos_) == '\n') {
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
