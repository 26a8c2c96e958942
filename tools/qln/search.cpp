// qln search and qln reverse: the matches of the program's two searches, as
// CSV rows with their record numbers.
#include "commands.h"

#include "csv.h"
#include "refusal.h"

#include "search/listsearch.h"
#include "shared/codepage.h"
#include "shared/strings.h"
#include "store/listformat.h"

#include <cstdio>
#include <map>

namespace qln {

namespace {

// Output gathered before one write to standard output.
constexpr std::size_t OutputBytes = 1u << 20;

// The options of search, one a field in record order.
const char* const CriterionOptions[store::FieldCount] = {
    "--name", "--type", "--phone", "--fax", "--address", "--website", "--email", "--notes"};

// A line break of a memo is CR LF in the record: a lone LF given on the
// command line stands for one.
std::string MemoText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

// Every match as a row: its record number, then its eight fields.
void PrintMatches(const std::string& file, const search::SearchQuery& query) {
    const int32_t count = CountListings(file);
    std::vector<std::string> header = {"record"};
    header.insert(header.end(), CsvColumns.begin(), CsvColumns.end());
    std::string out = CsvRow(header);
    std::vector<std::string> row(store::FieldCount + 1);
    search::SearchOptions options;
    options.keepRecords = true;
    search::SearchHooks hooks;
    hooks.found = [&](const search::Match& m) {
        const std::string plain =
            store::DecodeRecord(std::string(m.stored, static_cast<std::size_t>(store::RecordSize)));
        row[0] = std::to_string(m.record);
        for (int f = 0; f < store::FieldCount; ++f)
            row[static_cast<std::size_t>(f) + 1] =
                shared::CodePageToUtf8(store::FieldOf(plain, static_cast<store::Field>(f)));
        out += CsvRow(row);
        if (out.size() >= OutputBytes) {
            WriteOut(out);
            out.clear();
        }
    };
    search::SearchList(file, count, query, options, hooks);
    WriteOut(out);
}

} // namespace

void SearchListings(const std::string& file, const std::map<std::string, std::string>& options) {
    search::SearchQuery query;
    query.letters = search::LetterCase::Ignored;
    for (int f = 0; f < store::FieldCount; ++f) {
        auto it = options.find(CriterionOptions[f]);
        // An empty text is no criterion, as an empty field of the dialog.
        if (it == options.end() || it->second.empty())
            continue;
        std::string text = ToBytes(it->second, std::string("the text of ") + CriterionOptions[f]);
        if (f == store::Address || f == store::Notes)
            text = MemoText(text);
        query.inUse |= store::FieldBit(static_cast<store::Field>(f));
        query.texts[static_cast<std::size_t>(f)] = text;
    }
    if (query.inUse == 0)
        throw Refusal("no criterion to search for; give at least one of --name, --type, --phone, "
                      "--fax, --address, --website, --email, --notes with a text");
    PrintMatches(file, query);
}

void ReverseLookup(const std::string& file, const std::string& digits) {
    search::SearchQuery query;
    query.letters = search::LetterCase::Kept;
    query.inUse = store::FieldBit(store::Phone);
    query.texts[store::Phone] = ToBytes(digits, "the number");
    if (shared::IsTrimmedEmpty(query.texts[store::Phone]))
        throw Refusal("the number to look up is empty or only spaces");
    PrintMatches(file, query);
}

} // namespace qln
