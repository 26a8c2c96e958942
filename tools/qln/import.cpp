// Import of many rows at once. Adding a listing puts it directly after the
// last record whose name sorts below its own, so among equal names the one
// added last comes first. The import gives the same file in one replacement:
// the new rows are sorted (equal names in the reverse of their row order) and
// merged with the records of the list, each new row before the existing
// records of an equal name. The rows come from a CSV file or from vCards,
// told apart by what the file begins with, read as they come; a large import
// sorts them run by run into a scratch file beside the list and merges the
// runs with the list in the same pass that writes the new copy.
#include "commands.h"
#include "csv.h"
#include "importrows.h"
#include "refusal.h"
#include "rowruns.h"
#include "textstream.h"
#include "vcardin.h"

#include "platform/files.h"
#include "shared/codepage.h"
#include "shared/strings.h"
#include "shared/uppercase.h"
#include "store/letterindexrule.h"
#include "store/listcopy.h"
#include "store/listformat.h"
#include "store/listingstore.h"
#include "store/nameorder.h"
#include "store/recordscanner.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <thread>
#include <utility>

namespace qln {

namespace {

constexpr std::size_t FlushBytes = 8u << 20;
// The runs merged at once; more are merged into fewer first.
constexpr std::size_t FanIn = 64;

// Byte-by-byte comparison, a leading part sorting first.
int CompareKeys(const char* a, std::size_t la, const char* b, std::size_t lb) {
    return shared::CompareBytes(std::string_view(a, la), std::string_view(b, lb));
}

// UTF-8 and every code page agree on these texts.
bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Whether a text is vCards: it begins, after a byte-order mark and blank
// lines, with BEGIN:VCARD in any case.
bool IsVcard(TextStream& text) {
    uint64_t i = text.From(0, 3).substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (text.Has(i) &&
           (text.At(i) == ' ' || text.At(i) == '\t' || text.At(i) == '\r' || text.At(i) == '\n'))
        ++i;
    const std::string_view begin = "BEGIN:VCARD";
    const std::string_view head = text.From(i, begin.size());
    if (head.size() < begin.size())
        return false;
    for (std::size_t k = 0; k < begin.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(head[k])) != begin[k])
            return false;
    return true;
}

void ReadCsvRows(TextStream& text, const std::string& shown, NewRows& rows) {
    CsvReader reader(text);
    std::vector<std::string> fields;
    auto next = [&] {
        try {
            return reader.Next(fields);
        } catch (const Refusal& e) {
            throw Refusal(shown + " " + e.what());
        }
    };
    if (!next())
        throw Refusal(shown + ": empty; the header row is missing");
    if (fields != CsvColumns)
        throw Refusal(shown + ": the header row must be " +
                      CsvRow(CsvColumns).substr(0, CsvRow(CsvColumns).size() - 2));
    std::array<std::string_view, store::FieldCount> values;
    auto where = [&](int) {
        return shown + " row " + std::to_string(reader.Row()) + " (line " +
               std::to_string(reader.Line()) + ")";
    };
    while (next()) {
        if (fields.size() != store::FieldCount)
            throw Refusal(where(0) + ": " + std::to_string(fields.size()) + " fields, not " +
                          std::to_string(store::FieldCount));
        for (int f = 0; f < store::FieldCount; ++f)
            values[f] = fields[f];
        rows.Take(values, where);
    }
}

// Writes the pieces of a new copy on a thread of its own, one at a time,
// while the next piece is made: the system's work on the written pages then
// runs beside the merge.
class WriteBehind {
public:
    explicit WriteBehind(platform::FileReplacement& out) : out_(out) {
        pending_.reserve(FlushBytes + static_cast<std::size_t>(store::RecordSize));
    }
    ~WriteBehind() {
        if (thread_.joinable())
            thread_.join();
    }
    // Hands the piece over; piece comes back empty, with its room.
    void Write(std::string& piece) {
        Wait();
        pending_.swap(piece);
        piece.clear();
        thread_ = std::thread([this] {
            try {
                out_.Write(pending_);
            } catch (...) {
                failed_ = std::current_exception();
            }
        });
    }
    // Waits for the piece being written; its failure is the caller's.
    void Wait() {
        if (thread_.joinable())
            thread_.join();
        if (failed_)
            std::rethrow_exception(std::exchange(failed_, nullptr));
    }

private:
    platform::FileReplacement& out_;
    std::string pending_;
    std::thread thread_;
    std::exception_ptr failed_;
};

} // namespace

// ---- the rows ---------------------------------------------------------------

NewRows::NewRows(NameCase nameCase) {
    rules_.nameCase = nameCase;
}

NewRows::NewRows(const RowRules& rules, const std::string& list, std::size_t runBytes)
    : rules_(rules), list_(list), runBytes_(std::max<std::size_t>(runBytes, 1024)) {
    for (std::string* arena : {&arena_, &spareArena_})
        arena->reserve(runBytes_ / 4 * 3);
    for (std::vector<Entry>* entries : {&entries_, &spareEntries_})
        entries->reserve(runBytes_ / 4 / sizeof(Entry));
}

NewRows::~NewRows() {
    if (writer_.joinable())
        writer_.join();
}

NewRows::NewRows(NewRows&&) noexcept = default;

std::string NewRows::AddUtf8(const std::array<std::string_view, store::FieldCount>& utf8,
                             int* field, bool* skippable) {
    std::array<std::string_view, store::FieldCount> values;
    int cut = 0;
    for (int f = 0; f < store::FieldCount; ++f) {
        if (field)
            *field = f;
        if (skippable)
            *skippable = true;
        std::string_view v = utf8[f];
        if (f == store::Name && rules_.nameCase == NameCase::Capitals) {
            capitals_ = shared::UpperCaseAsTyped(v);
            v = capitals_;
        }
        if (!IsAscii(v)) {
            std::optional<std::string> bytes = shared::Utf8ToCodePage(v);
            if (!bytes)
                return shared::CannotHold("the " + CsvColumns[f]);
            converted_[f] = std::move(*bytes);
            v = converted_[f];
        }
        // Trimmed as a read trims; a value longer than its field is cut only
        // where the rules say so, never through a two-byte character.
        v = shared::Trimmed(v);
        const std::size_t width = static_cast<std::size_t>(store::Fields[f].width);
        if (v.size() > width) {
            if (!rules_.cut)
                return LongerThanItsField(f, v.size());
            v = v.substr(0, shared::WholeCharsLength(v, width));
            ++cut;
        }
        values[f] = v;
    }
    if (field)
        *field = store::Name;
    if (skippable)
        *skippable = false;
    if (values[store::Name].empty())
        return "the name is empty";
    // An add compares a control byte inside a name with the spaces of
    // stored names, which sorts it apart from the name order a merge
    // follows.
    for (char c : values[store::Name])
        if (static_cast<unsigned char>(c) < 32)
            return "the name holds a control character; add such a row with qln add";
    cut_ += cut;
    Add(values);
    return "";
}

void NewRows::Refused(const std::string& why, bool skippable) {
    if (!skippable || !rules_.skip)
        throw Refusal(why);
    ++skipped_;
    std::fprintf(stderr, "qln: left out %s\n", Printable(why).c_str());
}

void NewRows::Add(const std::array<std::string_view, store::FieldCount>& values) {
    std::size_t bytes = store::FieldCount;
    for (std::string_view v : values)
        bytes += v.size();
    // The rows in memory go to a run before they pass their room.
    if (!list_.empty() && !entries_.empty() &&
        (arena_.size() + bytes > arena_.capacity() || entries_.size() == entries_.capacity()))
        Spill();
    Entry e;
    e.at = arena_.size();
    e.seq = static_cast<uint32_t>(added_++);
    for (std::string_view v : values)
        arena_ += static_cast<char>(v.size());
    for (std::string_view v : values)
        arena_.append(v.data(), v.size());
    const std::string_view key = KeyOf(reinterpret_cast<const unsigned char*>(arena_.data() + e.at),
                                       arena_.data() + e.at + store::FieldCount);
    e.keyLength = static_cast<uint8_t>(key.size());
    e.prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        e.prefix = (e.prefix << 8) | (i < e.keyLength ? static_cast<unsigned char>(key[i]) : 0u);
    entries_.push_back(e);
}

void NewRows::SortEntries(const std::string& arena, std::vector<Entry>& entries) {
    auto key = [&](const Entry& e) { return arena.data() + e.at + store::FieldCount; };
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        int c = CompareKeys(key(a), a.keyLength, key(b), b.keyLength);
        if (c != 0)
            return c < 0;
        return a.seq > b.seq;
    });
}

void NewRows::WriteRun(std::string& arena, std::vector<Entry>& entries) {
    SortEntries(arena, entries);
    for (const Entry& e : entries) {
        const char* row = arena.data() + e.at;
        runs_->Append(e.seq, row, RowBytes(reinterpret_cast<const unsigned char*>(row)));
    }
    runs_->EndRun();
    arena.clear();
    entries.clear();
}

void NewRows::Join() {
    if (writer_.joinable())
        writer_.join();
    if (writerFailed_)
        std::rethrow_exception(std::exchange(writerFailed_, nullptr));
}

void NewRows::Spill() {
    Join();
    if (!runs_)
        runs_ = std::make_unique<RowRuns>(list_);
    arena_.swap(spareArena_);
    entries_.swap(spareEntries_);
    writer_ = std::thread([this] {
        try {
            WriteRun(spareArena_, spareEntries_);
        } catch (...) {
            writerFailed_ = std::current_exception();
        }
    });
}

unsigned char NewRows::AppendRecord(std::size_t i, std::string& out) const {
    const char* row = arena_.data() + entries_.at(i).at;
    return AppendStoredRecord(reinterpret_cast<const unsigned char*>(row), row + store::FieldCount,
                              out);
}

// ---- the rows in name order ---------------------------------------------------

// The rows in memory and the runs, each a source in name order, merged by
// the first row of each.
class SortedRows::Merge {
public:
    Merge(std::string arena, std::vector<NewRows::Entry> entries, std::unique_ptr<RowRuns> runs,
          std::size_t from, std::size_t to, std::size_t buffer)
        : arena_(std::move(arena)), entries_(std::move(entries)), runs_(std::move(runs)) {
        sources_.resize(1);
        if (runs_)
            for (std::size_t k = from; k < to; ++k) {
                sources_.emplace_back();
                sources_.back().run =
                    std::make_unique<RunReader>(runs_->File(), runs_->Runs()[k], buffer);
            }
        for (std::size_t s = 0; s < sources_.size(); ++s) {
            Advance(sources_[s]);
            if (sources_[s].valid)
                heap_.push_back(s);
        }
        std::make_heap(heap_.begin(), heap_.end(), later_);
    }

    bool Valid() const { return !heap_.empty(); }
    const RowView& Row() const { return sources_[heap_.front()].row; }
    void Next() {
        std::pop_heap(heap_.begin(), heap_.end(), later_);
        Source& s = sources_[heap_.back()];
        Advance(s);
        if (s.valid)
            std::push_heap(heap_.begin(), heap_.end(), later_);
        else
            heap_.pop_back();
    }
    // The runs the merge reads, where a merge of runs writes its own.
    RowRuns& Runs() { return *runs_; }
    // The runs, once merged: given back to the caller.
    std::unique_ptr<RowRuns> TakeRuns() {
        sources_.clear();
        heap_.clear();
        return std::move(runs_);
    }

private:
    struct Source {
        // Null for the rows in memory.
        std::unique_ptr<RunReader> run;
        std::size_t next = 0;
        bool valid = false;
        RowView row;
    };
    // The order of a heap whose first source holds the first row.
    struct Later {
        const std::vector<Source>* sources;
        bool operator()(std::size_t a, std::size_t b) const {
            return Before((*sources)[b].row, (*sources)[a].row);
        }
    };

    void Advance(Source& s) {
        if (s.run) {
            if (s.valid)
                s.run->Next();
            s.valid = s.run->Valid();
            if (s.valid)
                s.row = s.run->Row();
            return;
        }
        s.valid = s.next < entries_.size();
        if (!s.valid)
            return;
        // The rows are taken in name order, not in the arena's: fetch ahead.
        if (s.next + 8 < entries_.size())
            __builtin_prefetch(arena_.data() + entries_[s.next + 8].at);
        const NewRows::Entry& e = entries_[s.next++];
        s.row.seq = e.seq;
        s.row.lengths = reinterpret_cast<const unsigned char*>(arena_.data() + e.at);
        s.row.texts = arena_.data() + e.at + store::FieldCount;
        s.row.key = std::string_view(s.row.texts, e.keyLength);
    }

    std::string arena_;
    std::vector<NewRows::Entry> entries_;
    std::unique_ptr<RowRuns> runs_;
    std::vector<Source> sources_;
    std::vector<std::size_t> heap_;
    Later later_{&sources_};
};

SortedRows::SortedRows(std::unique_ptr<Merge> merge) : merge_(std::move(merge)) {}
SortedRows::~SortedRows() = default;
SortedRows::SortedRows(SortedRows&&) noexcept = default;

bool SortedRows::Valid() const {
    return merge_->Valid();
}

std::string_view SortedRows::Key() const {
    return merge_->Row().key;
}

unsigned char SortedRows::AppendRecord(std::string& out) const {
    const RowView& row = merge_->Row();
    return AppendStoredRecord(row.lengths, row.texts, out);
}

void SortedRows::Next() {
    merge_->Next();
}

SortedRows NewRows::Sort() {
    Join();
    if (!runs_) {
        SortEntries(arena_, entries_);
        return SortedRows(std::make_unique<SortedRows::Merge>(
            std::move(arena_), std::move(entries_), nullptr, 0, 0, 0));
    }
    // The last rows as a run too, so that their memory goes before the
    // merge; each run is then read through a buffer of its own.
    WriteRun(arena_, entries_);
    // (Swapped with empty ones: a moved empty string would keep the room.)
    for (std::string* arena : {&arena_, &spareArena_})
        std::string().swap(*arena);
    for (std::vector<Entry>* entries : {&entries_, &spareEntries_})
        std::vector<Entry>().swap(*entries);
    const std::size_t buffer = std::clamp<std::size_t>(runBytes_ / FanIn, 512, 1u << 20);
    // Too many runs to merge at once: the first ones are merged into one run,
    // until few enough are left.
    while (runs_->Runs().size() > FanIn) {
        SortedRows::Merge merge(std::string(), {}, std::move(runs_), 0, FanIn, buffer);
        for (; merge.Valid(); merge.Next()) {
            const RowView& row = merge.Row();
            merge.Runs().Append(row.seq, reinterpret_cast<const char*>(row.lengths),
                                RowBytes(row.lengths));
        }
        runs_ = merge.TakeRuns();
        runs_->EndRun();
        runs_->Replace(0, FanIn);
    }
    const std::size_t count = runs_->Runs().size();
    return SortedRows(std::make_unique<SortedRows::Merge>(std::string(), std::vector<Entry>(),
                                                          std::move(runs_), 0, count, buffer));
}

// ---- reading a file to import --------------------------------------------------

void ReadImportRows(const std::string& path, NewRows& rows) {
    TextStream text(path);
    const std::string shown = shared::CodePageToUtf8(path);
    if (IsVcard(text))
        ReadVcards(text, shown, rows);
    else
        ReadCsvRows(text, shown, rows);
}

NewRows ReadImportRows(const std::string& path, NameCase nameCase) {
    NewRows rows(nameCase);
    ReadImportRows(path, rows);
    return rows;
}

void ImportFile(const std::string& file, const std::string& path, const RowRules& rules,
                std::size_t runBytes) {
    CountListings(file);
    NewRows rows(rules, file, runBytes);
    ReadImportRows(path, rows);
    MergeRows(file, rows);
    SayCut(rows.CutValues());
}

// ---- the merge -----------------------------------------------------------------

void MergeRows(const std::string& file, NewRows& newRows) {
    if (newRows.Size() == 0)
        return; // adding nothing leaves the file as it is
    const int64_t added = static_cast<int64_t>(newRows.Size());
    SortedRows rows = newRows.Sort();

    // From here on the list is read and replaced under its writer lock.
    platform::OpenFile src(file, platform::OpenFile::Mode::Change);
    uint64_t size = src.Size();
    const int64_t count = store::RecordCount(static_cast<int64_t>(size));
    if (count + added >= std::numeric_limits<int32_t>::max())
        throw Refusal("too many listings");
    platform::FileReplacement out(src);
    out.Reserve(size + static_cast<uint64_t>(added) * store::RecordSize);
    store::ReadStats stats;
    // The records before the first new row keep their offsets: they (and
    // the head, whose index is written anew at the end) are taken at once
    // when that row comes, whole blocks through the kernel. They are read
    // all the same, for the checks of the order.
    bool kept = false;
    auto keep = [&](int64_t records) {
        if (!kept)
            store::CopyKeepingOffsets(src, out, static_cast<uint64_t>(store::RecordOffset(records)),
                                      stats);
        kept = true;
    };

    store::LetterIndexRule index;
    std::string buffer;
    buffer.reserve(FlushBytes + static_cast<std::size_t>(store::RecordSize));
    WriteBehind behind(out);
    auto flush = [&](bool always) {
        if (always || buffer.size() >= FlushBytes)
            behind.Write(buffer);
        if (always)
            behind.Wait();
    };

    const std::size_t nameWidth = static_cast<std::size_t>(store::Fields[store::Name].width);
    std::string prev(nameWidth, ' ');
    store::RecordScanner(src, stats)
        .EachRecord(
            0, count, store::FieldBit(store::Name), static_cast<std::size_t>(store::RecordSize),
            [&](const store::RecordFields& r) {
                const std::string_view key = r.text[store::Name];
                const char* name = r.plain + store::Fields[store::Name].offset;
                // An add compares only as many bytes of a stored name as its own
                // name has, so a name that begins with a space sorts apart from
                // its trimmed text there; the merge cannot follow that.
                if (!key.empty() && key.data() != name)
                    throw Refusal(shared::CodePageToUtf8(file) + ": the name of record " +
                                  std::to_string(r.record) +
                                  " begins with a space; add the rows one by one");
                if (r.record > 0) {
                    if (!store::MayFollow(prev.data(), name))
                        throw Refusal(shared::CodePageToUtf8(file) +
                                      ": not in name order (record " + std::to_string(r.record) +
                                      " sorts before record " + std::to_string(r.record - 1) +
                                      "); see qln check");
                    // Adds can leave a name below the one before it when a
                    // control byte inside it decided; a merge in name order
                    // cannot follow that.
                    const std::string_view before = shared::Trimmed(prev.data(), nameWidth);
                    if (CompareKeys(key.data(), key.size(), before.data(), before.size()) < 0)
                        throw Refusal(shared::CodePageToUtf8(file) + ": record " +
                                      std::to_string(r.record) + " sorts before record " +
                                      std::to_string(r.record - 1) +
                                      " by a control character in a name; add the rows one by one");
                }
                prev.assign(name, nameWidth);
                while (rows.Valid() && rows.Key().compare(key) <= 0) {
                    keep(r.record);
                    index.Feed(rows.AppendRecord(buffer));
                    rows.Next();
                }
                index.Feed(static_cast<uint8_t>(name[0]));
                if (kept) {
                    buffer.append(r.stored, static_cast<std::size_t>(store::RecordSize));
                    flush(false);
                }
                return true;
            });
    keep(count);
    for (; rows.Valid(); rows.Next()) {
        index.Feed(rows.AppendRecord(buffer));
        flush(false);
    }
    flush(true);
    // A trailing piece shorter than a record stays at the end, as an insertion
    // copies it.
    uint64_t tail = static_cast<uint64_t>(store::RecordOffset(count));
    if (size > tail)
        out.CopyFrom(src, tail, size - tail);
    std::string bytes = store::EncodeLetterIndex(index.Finish());
    out.WriteAt(static_cast<uint64_t>(store::IndexOffset), bytes.data(), bytes.size());
    out.Commit();
    MarkChanged();
}

} // namespace qln
