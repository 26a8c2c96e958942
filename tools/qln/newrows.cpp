// The rows of an import: kept compactly in memory, sorted run by run into a
// scratch file beside the list when they pass their room, and taken in name
// order from memory and the runs together.
#include "commands.h"
#include "csv.h"
#include "importrows.h"
#include "refusal.h"
#include "rowruns.h"

#include "shared/codepage.h"
#include "shared/strings.h"
#include "shared/uppercase.h"
#include "store/listformat.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

namespace qln {

namespace {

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

} // namespace qln
