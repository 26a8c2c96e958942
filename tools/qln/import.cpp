// Import of many rows at once. Adding a listing puts it directly after the
// last record whose name sorts below its own, so among equal names the one
// added last comes first. The import gives the same file in one replacement:
// the new rows are sorted (equal names in the reverse of their row order) and
// merged with the records of the list, each new row before the existing
// records of an equal name. The rows come from a CSV file or from vCards,
// told apart by what the file begins with.
#include "commands.h"
#include "csv.h"
#include "importrows.h"
#include "refusal.h"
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
#include <cstring>
#include <limits>
#include <string_view>

namespace qln {

namespace {

constexpr std::size_t FlushBytes = 8u << 20;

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
bool IsVcard(const std::string& text) {
    std::size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    const std::string_view begin = "BEGIN:VCARD";
    if (text.size() - i < begin.size())
        return false;
    for (std::size_t k = 0; k < begin.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(text[i + k])) != begin[k])
            return false;
    return true;
}

NewRows ParseCsvRows(const std::string& text, const std::string& shown, NameCase nameCase) {
    CsvReader reader(text);
    std::vector<std::string> fields;
    if (!reader.Next(fields))
        throw Refusal(shown + ": empty; the header row is missing");
    if (fields != CsvColumns)
        throw Refusal(shown + ": the header row must be " +
                      CsvRow(CsvColumns).substr(0, CsvRow(CsvColumns).size() - 2));
    NewRows rows(nameCase);
    std::array<std::string_view, store::FieldCount> values;
    auto where = [&] {
        return shown + " row " + std::to_string(reader.Row()) + " (line " +
               std::to_string(reader.Line()) + ")";
    };
    for (;;) {
        try {
            if (!reader.Next(fields))
                break;
        } catch (const Refusal& e) {
            throw Refusal(shown + " " + e.what());
        }
        if (fields.size() != store::FieldCount)
            throw Refusal(where() + ": " + std::to_string(fields.size()) + " fields, not " +
                          std::to_string(store::FieldCount));
        for (int f = 0; f < store::FieldCount; ++f)
            values[f] = fields[f];
        const std::string refused = rows.AddUtf8(values);
        if (!refused.empty())
            throw Refusal(where() + ": " + refused);
    }
    return rows;
}

} // namespace

std::string NewRows::AddUtf8(const std::array<std::string_view, store::FieldCount>& utf8,
                             int* refused) {
    std::array<std::string_view, store::FieldCount> values;
    for (int f = 0; f < store::FieldCount; ++f) {
        std::string_view v = utf8[f];
        if (f == store::Name && nameCase_ == NameCase::Capitals) {
            capitals_ = shared::UpperCaseAsTyped(v);
            v = capitals_;
        }
        if (!IsAscii(v)) {
            std::optional<std::string> bytes = shared::Utf8ToCodePage(v);
            if (!bytes) {
                if (refused)
                    *refused = f;
                return shared::CannotHold("the " + CsvColumns[f]);
            }
            converted_[f] = std::move(*bytes);
            v = converted_[f];
        }
        // Trimmed as a read trims, then cut to the field's width, never
        // through a two-byte character.
        v = shared::Trimmed(v);
        values[f] = v.substr(
            0, shared::WholeCharsLength(v, static_cast<std::size_t>(store::Fields[f].width)));
    }
    if (refused)
        *refused = store::Name;
    if (values[store::Name].empty())
        return "the name is empty";
    // An add compares a control byte inside a name with the spaces of
    // stored names, which sorts it apart from the name order a merge
    // follows.
    for (char c : values[store::Name])
        if (static_cast<unsigned char>(c) < 32)
            return "the name holds a control character; add such a row with qln add";
    Add(values);
    return "";
}

void NewRows::Add(const std::array<std::string_view, store::FieldCount>& values) {
    Entry e;
    e.at = arena_.size();
    e.seq = static_cast<uint32_t>(entries_.size());
    for (std::string_view v : values)
        arena_ += static_cast<char>(v.size());
    for (std::string_view v : values)
        arena_.append(v.data(), v.size());
    std::string_view name = values[store::Name];
    // Its leading blanks are gone already; the cut may have left some at its
    // end.
    e.keyLength = static_cast<uint8_t>(shared::Trimmed(name).size());
    e.prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        e.prefix = (e.prefix << 8) | (i < e.keyLength ? static_cast<unsigned char>(name[i]) : 0u);
    entries_.push_back(e);
}

void NewRows::Sort() {
    std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        int c = CompareKeys(Key(a), a.keyLength, Key(b), b.keyLength);
        if (c != 0)
            return c < 0;
        return a.seq > b.seq;
    });
}

unsigned char NewRows::AppendRecord(std::size_t i, std::string& out) const {
    // The rows are taken in name order, not in the arena's: fetch ahead.
    if (i + 8 < entries_.size())
        __builtin_prefetch(arena_.data() + entries_[i + 8].at);
    const Entry& e = entries_[i];
    const char* p = arena_.data() + e.at;
    const char* text = p + store::FieldCount;
    std::size_t start = out.size();
    out.append(static_cast<std::size_t>(store::RecordSize), ' ');
    char* rec = &out[start];
    for (int f = 0; f < store::FieldCount; ++f) {
        std::size_t len = static_cast<unsigned char>(p[f]);
        std::memcpy(rec + store::Fields[f].offset, text, len);
        text += len;
    }
    unsigned char first = static_cast<unsigned char>(rec[0]);
    rec[store::MarkerOffset] = 1;
    rec[store::MarkerOffset + 1] = 0;
    store::ScrambleRecordInto(rec, rec);
    return first;
}

std::string ReadImportFile(const std::string& path) {
    platform::OpenFile in(path, platform::OpenFile::Mode::Read);
    std::string text(static_cast<std::size_t>(in.Size()), '\0');
    text.resize(in.ReadSomeAt(0, text.data(), text.size()));
    return text;
}

NewRows ReadImportRows(const std::string& path, NameCase nameCase) {
    const std::string text = ReadImportFile(path);
    const std::string shown = shared::CodePageToUtf8(path);
    return IsVcard(text) ? ParseVcards(text, shown, nameCase) : ParseCsvRows(text, shown, nameCase);
}

void ImportFile(const std::string& file, const std::string& path, NameCase nameCase) {
    CountListings(file);
    NewRows rows = ReadImportRows(path, nameCase);
    MergeRows(file, rows);
}

void MergeRows(const std::string& file, NewRows& rows) {
    if (rows.Size() == 0)
        return; // adding nothing leaves the file as it is
    rows.Sort();

    // From here on the list is read and replaced under its writer lock.
    platform::OpenFile src(file, platform::OpenFile::Mode::Change);
    uint64_t size = src.Size();
    const int64_t count = store::RecordCount(static_cast<int64_t>(size));
    if (count + static_cast<int64_t>(rows.Size()) >= std::numeric_limits<int32_t>::max())
        throw Refusal("too many listings");
    platform::FileReplacement out(src);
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

    std::vector<uint8_t> firstBytes;
    firstBytes.reserve(static_cast<std::size_t>(count) + rows.Size());
    std::string buffer;
    buffer.reserve(FlushBytes + static_cast<std::size_t>(store::RecordSize));
    std::size_t next = 0;
    auto flush = [&](bool always) {
        if (always || buffer.size() >= FlushBytes) {
            out.Write(buffer);
            buffer.clear();
        }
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
                while (next < rows.Size() && CompareKeys(rows.Key(next), rows.KeyLength(next),
                                                         key.data(), key.size()) <= 0) {
                    keep(r.record);
                    firstBytes.push_back(rows.AppendRecord(next++, buffer));
                }
                firstBytes.push_back(static_cast<uint8_t>(name[0]));
                if (kept) {
                    buffer.append(r.stored, static_cast<std::size_t>(store::RecordSize));
                    flush(false);
                }
                return true;
            });
    keep(count);
    while (next < rows.Size()) {
        firstBytes.push_back(rows.AppendRecord(next++, buffer));
        flush(false);
    }
    flush(true);
    // A trailing piece shorter than a record stays at the end, as an insertion
    // copies it.
    uint64_t tail = static_cast<uint64_t>(store::RecordOffset(count));
    if (size > tail)
        out.CopyFrom(src, tail, size - tail);
    std::string index = store::EncodeLetterIndex(store::BuildLetterIndex(firstBytes));
    out.WriteAt(static_cast<uint64_t>(store::IndexOffset), index.data(), index.size());
    out.Commit();
    MarkChanged();
}

} // namespace qln
