// The CSV reader of qln: any text is read row by row or refused at a row,
// never read past its end; the rows of a text read whole, written out again
// with CsvRow, read back as the same rows.
//
// Input: the CSV text.
#include "support/check.h"

#include "csv.h"
#include "refusal.h"

#include <string>
#include <vector>

namespace {

// The rows of a text, or false when a row is refused.
bool RowsOf(const std::string& text, std::vector<std::vector<std::string>>& rows) {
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
    std::vector<std::vector<std::string>> rows;
    if (!RowsOf(text, rows))
        return 0;
    for (const auto& row : rows)
        FUZZ_CHECK(!row.empty());

    // A byte-order mark first, which the reader skips, keeps one that the
    // first field begins with.
    std::string written = "\xEF\xBB\xBF";
    for (const auto& row : rows)
        written += qln::CsvRow(row);
    std::vector<std::vector<std::string>> again;
    FUZZ_CHECK(RowsOf(written, again));
    FUZZ_CHECK(again == rows);
    return 0;
}
