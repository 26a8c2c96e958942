// The CSV reader of qln against the rules written out plainly: any text is
// read as the same rows, or refused at the same row; the rows of a text read
// whole, written out again with CsvRow, read back as the same rows.
//
// Input: the CSV text.
#include "support/check.h"

#include "csv.h"
#include "refusal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The rows by the rules: after a byte-order mark, fields separated by
// commas, a row ended by CR LF, a lone LF or the end of the text; a field in
// quotes runs to the quote that is not doubled and is followed by a comma,
// a line end or the end. Refused: a quoted field not closed, text after its
// closing quote, a quote in a field not quoted, a CR outside quotes without
// its LF. Returns the number of the refused row, 0 when none is.
std::size_t ReferenceRows(const std::string& text, Rows& rows) {
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const std::size_t n = text.size();
    while (at < n) {
        std::vector<std::string> row;
        const std::size_t refused = rows.size() + 1;
        for (;;) {
            std::string field;
            if (at < n && text[at] == '"') {
                ++at;
                for (;;) {
                    if (at == n)
                        return refused;
                    if (text[at] == '"' && at + 1 < n && text[at + 1] == '"') {
                        field += '"';
                        at += 2;
                    } else if (text[at] == '"') {
                        ++at;
                        break;
                    } else {
                        field += text[at++];
                    }
                }
                if (at < n && text[at] != ',' && text[at] != '\r' && text[at] != '\n')
                    return refused;
            } else {
                while (at < n && text[at] != ',' && text[at] != '\r' && text[at] != '\n') {
                    if (text[at] == '"')
                        return refused;
                    field += text[at++];
                }
            }
            row.push_back(field);
            if (at == n)
                break;
            const char end = text[at++];
            if (end == ',')
                continue;
            if (end == '\r' && (at == n || text[at] != '\n'))
                return refused;
            if (end == '\r')
                ++at;
            break;
        }
        rows.push_back(row);
    }
    return 0;
}

// The rows of a text, or false when a row is refused.
bool RowsOf(const std::string& text, Rows& rows) {
    qln::CsvReader reader(text);
    std::vector<std::string> fields;
    try {
        while (reader.Next(fields)) {
            rows.push_back(fields);
            FUZZ_CHECK(reader.Row() == rows.size());
            FUZZ_CHECK(reader.Line() >= rows.size());
        }
    } catch (const qln::Refusal& e) {
        // The refusal names the row it stopped at.
        FUZZ_CHECK(std::string(e.what()).rfind("row " + std::to_string(rows.size() + 1) + " ", 0) ==
                   0);
        return false;
    }
    FUZZ_CHECK(fields.empty());
    FUZZ_CHECK(!reader.Next(fields));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Rows rows, expected;
    const std::size_t refused = ReferenceRows(text, expected);
    FUZZ_CHECK(RowsOf(text, rows) == (refused == 0));
    FUZZ_CHECK(rows.size() == (refused == 0 ? expected.size() : refused - 1));
    FUZZ_CHECK(std::equal(rows.begin(), rows.end(), expected.begin()));
    if (refused != 0)
        return 0;
    for (const auto& row : rows)
        FUZZ_CHECK(!row.empty());

    // A byte-order mark first, which the reader skips, keeps one that the
    // first field begins with.
    std::string written = "\xEF\xBB\xBF";
    for (const auto& row : rows)
        written += qln::CsvRow(row);
    Rows again;
    FUZZ_CHECK(RowsOf(written, again));
    FUZZ_CHECK(again == rows);
    return 0;
}
