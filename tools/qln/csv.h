// Comma-separated values as spreadsheets exchange them: UTF-8, fields
// separated by commas, rows ended by CR LF, a field quoted when it holds a
// comma, a quote, a CR or an LF, and a quote inside a quoted field doubled.
#pragma once

#include "textstream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qln {

// The columns of a listing, in record order, as the header row names them.
extern const std::vector<std::string> CsvColumns;

// One row, CR LF included.
std::string CsvRow(const std::vector<std::string>& fields);

// The UTF-8 byte-order mark, by which spreadsheets know the encoding of a CSV
// file.
extern const char* const Utf8ByteOrderMark;

// A value as a spreadsheet should show it: one that begins with "=", "+",
// "-", "@", a tab or a CR, which a spreadsheet would take as a formula, gets
// a "'" before it; any other is returned as it is.
std::string SpreadsheetValue(const std::string& value);

// Reads rows one by one from a CSV text, in memory or read as it goes. Rows
// may end with CR LF or a lone LF, the last row may lack its line end, and a
// UTF-8 byte-order mark at the start is skipped.
class CsvReader {
public:
    explicit CsvReader(const std::string& text);
    explicit CsvReader(TextStream& text);
    // The next row into fields; false at the end. A malformed row throws
    // Refusal naming its row and line.
    bool Next(std::vector<std::string>& fields);
    // The row last read (1 is the first row of the text) and the line it
    // started on.
    std::size_t Row() const { return row_; }
    std::size_t Line() const { return line_; }

private:
    void SkipMark();
    // Appends the bytes up to the next comma, quote, CR or LF (or the end)
    // to field.
    void TakePlain(std::string& field);

    std::unique_ptr<TextStream> own_;
    TextStream& text_;
    uint64_t pos_ = 0;
    std::size_t row_ = 0;
    std::size_t line_ = 0;
    std::size_t nextLine_ = 1;
};

} // namespace qln
