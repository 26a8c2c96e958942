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
#include "textstream.h"
#include "vcardin.h"

#include "platform/files.h"
#include "shared/codepage.h"
#include "shared/strings.h"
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

// Byte-by-byte comparison, a leading part sorting first.
int CompareKeys(const char* a, std::size_t la, const char* b, std::size_t lb) {
    return shared::CompareBytes(std::string_view(a, la), std::string_view(b, lb));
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
