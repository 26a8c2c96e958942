// The rows an import adds. Each format (CSV, vCard) reads its file into these
// rows; the merge with the records of the list is the same for all. The rows
// are kept compactly in memory, and a large import sorts them run by run into
// a scratch file beside the list, so that its memory does not grow with the
// file: the merge then takes the runs together.
#pragma once

#include "commands.h"

#include "store/listformat.h"

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qln {

class RowRuns;
class SortedRows;

class NewRows {
public:
    // Rows kept in memory, their values refused where longer than their
    // fields.
    explicit NewRows(NameCase nameCase = NameCase::Capitals);
    // The rows of an import into the list file list: whenever they fill
    // runBytes, they are sorted and written as a run into a scratch file
    // beside the list, on a thread of their own while the next rows come in
    // (twice runBytes of memory in all).
    NewRows(const RowRules& rules, const std::string& list, std::size_t runBytes);
    ~NewRows();
    // Only rows kept in memory move.
    NewRows(NewRows&&) noexcept;

    // Adds a row of eight UTF-8 texts in record order, by the rules: the name
    // in capitals unless they keep its case, each text in the code page and
    // trimmed as a read trims, a value longer than its field cut where the
    // rules cut. Returns "" when the row was added; else why it was not
    // ("the name is empty"), for the caller to say where, the field in
    // *field, and in *skippable whether the rules leave out such a row.
    std::string AddUtf8(const std::array<std::string_view, store::FieldCount>& utf8,
                        int* field = nullptr, bool* skippable = nullptr);
    // The same for a reader: a row that is not added is left out and named
    // where the rules say so, and refuses the file (Refusal of where(field),
    // ": " and why) where they do not.
    template <class Where>
    void Take(const std::array<std::string_view, store::FieldCount>& utf8, Where&& where) {
        int field = store::Name;
        bool skippable = false;
        const std::string why = AddUtf8(utf8, &field, &skippable);
        if (!why.empty())
            Refused(where(field) + ": " + why, skippable);
    }

    // The rows added.
    std::size_t Size() const { return added_; }
    // The values cut and the rows left out.
    int64_t CutValues() const { return cut_; }
    int64_t Skipped() const { return skipped_; }

    // The stored 382 bytes of the i-th row added, appended to out, for rows
    // kept in memory; returns the first byte of its plain name.
    unsigned char AppendRecord(std::size_t i, std::string& out) const;

    // The rows in name order, equal names in the reverse of their order in
    // the file; the rows are taken by it.
    SortedRows Sort();

private:
    friend class SortedRows;
    struct Entry {
        uint64_t prefix; // the first 8 name bytes, for a quick comparison
        uint64_t at;     // where the row starts in the arena
        uint32_t seq;    // its place among the rows
        uint8_t keyLength;
    };
    // Adds a row of eight texts, each already trimmed and cut.
    void Add(const std::array<std::string_view, store::FieldCount>& values);
    void Refused(const std::string& why, bool skippable);
    // The rows in memory handed to the thread that sorts them and writes
    // them as a run, once it is done with the run before.
    void Spill();
    // Waits for that thread; its failure is the import's.
    void Join();
    // Sorts the rows of an arena and writes them as a run.
    void WriteRun(std::string& arena, std::vector<Entry>& entries);
    static void SortEntries(const std::string& arena, std::vector<Entry>& entries);

    RowRules rules_;
    std::string list_;
    std::size_t runBytes_ = 0;
    std::unique_ptr<RowRuns> runs_;
    std::size_t added_ = 0;
    int64_t cut_ = 0;
    int64_t skipped_ = 0;
    // Per row the eight field lengths and then the texts.
    std::string arena_;
    std::vector<Entry> entries_;
    // The rows the thread writes as a run, and the thread.
    std::string spareArena_;
    std::vector<Entry> spareEntries_;
    std::thread writer_;
    std::exception_ptr writerFailed_;
    std::array<std::string, store::FieldCount> converted_;
    std::string capitals_;
};

// The rows of an import in name order, equal names in the reverse of their
// order in the file: those kept in memory and the runs, merged.
class SortedRows {
public:
    ~SortedRows();
    SortedRows(SortedRows&&) noexcept;

    bool Valid() const;
    // The row's name, trimmed.
    std::string_view Key() const;
    // The row's stored 382 bytes, appended to out; returns the first byte of
    // its plain name.
    unsigned char AppendRecord(std::string& out) const;
    void Next();

private:
    friend class NewRows;
    class Merge;
    explicit SortedRows(std::unique_ptr<Merge> merge);
    std::unique_ptr<Merge> merge_;
};

// The rows of a file to import, a CSV file as export writes it or vCards,
// told apart by what the file begins with, read as they come. Refusal naming
// the file, the row or card and its line for a malformed one.
void ReadImportRows(const std::string& path, NewRows& rows);
// The same into rows kept in memory, a value longer than its field refused.
NewRows ReadImportRows(const std::string& path, NameCase nameCase);

// Adds the rows to the list in one replacement: the list then equals the one
// that adding them one by one would give. Refuses a list out of name order or
// with a name that begins with a space.
void MergeRows(const std::string& file, NewRows& rows);

} // namespace qln
