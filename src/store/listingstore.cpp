#include "store/listingstore.h"

#include "platform/files.h"
#include "shared/constants.h"
#include "shared/strings.h"
#include "store/letterindexrule.h"
#include "store/listcopy.h"
#include "store/recordlocate.h"
#include "store/recordscanner.h"

#include <algorithm>
#include <cstring>

namespace store {

namespace {

using platform::FileError;
using platform::OpenFile;

constexpr std::size_t NameWidth = 40;

char FirstNameByteOf(char stored) {
    return static_cast<char>(FirstNameByte(stored));
}

// The stored bytes of a leading part of a name, decoded and trimmed, as a
// span of out (which holds at least n bytes).
std::pair<const char*, std::size_t> DecodeNameInto(const char* stored, std::size_t n, char* out) {
    const uint8_t mask = FieldMask(Name);
    for (std::size_t k = 0; k < n; ++k)
        out[k] = static_cast<char>(static_cast<uint8_t>(stored[k]) ^ mask);
    const std::string_view trimmed = shared::Trimmed(out, n);
    return {trimmed.data(), trimmed.size()};
}

// The typed or inserted name compared with the decoded, trimmed leading part
// of a stored name.
int CompareWithStored(const std::string& name, const char* stored, std::size_t n) {
    // Most names differ from the stored one in the first byte; when that byte
    // is not trimmed away it decides alone.
    if (n > 0 && !name.empty()) {
        const auto first = static_cast<unsigned char>(FirstNameByteOf(stored[0]));
        const auto own = static_cast<unsigned char>(name[0]);
        if (!shared::IsTrimmedByte(first) && own != first)
            return own < first ? -1 : 1;
    }
    char decoded[NameWidth];
    auto e = DecodeNameInto(stored, n, decoded);
    return shared::CompareBytes(name, std::string_view(e.first, e.second));
}

[[noreturn]] void OutsideRecords(const std::string& path, int64_t i) {
    throw FileError(shared::ErrorKind::InvalidInput,
                    "Record " + std::to_string(i) + " lies outside the list file \"" + path + "\"");
}

[[noreturn]] void FewerRecords(const std::string& path) {
    throw FileError(shared::ErrorKind::Changed,
                    "The list file \"" + path + "\" holds fewer records than the list counts");
}

// The size of a list file, which must hold at least its head.
int64_t ListSize(const OpenFile& f) {
    uint64_t size = f.Size();
    if (size < static_cast<uint64_t>(HeadSize))
        throw FileError(shared::ErrorKind::Corrupt,
                        "The list file \"" + f.Path() + "\" is shorter than its head");
    return static_cast<int64_t>(size);
}

// The records of a list with one left out (skip, or -1 for none), numbered
// as in the list without it.
struct View {
    int64_t count;
    int64_t skip;
    int64_t Old(int64_t v) const { return skip >= 0 && v >= skip ? v + 1 : v; }
};

// From the end of the first scanCount records of the view towards the start:
// the first record whose leading name part sorts below the name ends the scan,
// and the new record goes after it; 0 when none does. The blocks of the
// backward pass grow from one record, so that a name sorting last costs one
// small read and one sorting first a few large ones.
int64_t ScanBackward(RecordScanner& scanner, const View& view, int64_t scanCount,
                     const std::string& name, ReadStats& stats) {
    const std::size_t len = name.size();
    if (len == 0 || scanCount == 0) {
        // No trimmed text sorts below the empty name.
        stats.scanned += scanCount;
        return 0;
    }
    int64_t place = 0;
    scanner.Backward(0, view.Old(scanCount - 1) + 1, len, [&](const RecordBlock& b) {
        for (int64_t k = b.count - 1; k >= 0; --k) {
            const int64_t old = b.first + k;
            if (old == view.skip)
                continue;
            ++stats.scanned;
            if (CompareWithStored(name, b.Record(k), len) > 0) {
                place = view.skip >= 0 && old > view.skip ? old : old + 1;
                return false;
            }
        }
        return true;
    });
    return place;
}

// The sorted insert's scan over a whole list of count records, from its end
// towards its start, as ScanBackward: every record it passes sorts after the
// new one and moves by one record, so each block is written into the new
// copy as the scan passes it, and a first-sorting name costs one pass over
// the file instead of a scan and then a copy. Gives the place of the new
// record and the first record already moved (count when none).
struct Scanned {
    int64_t place;
    int64_t moved;
};
Scanned ScanMoving(RecordScanner& scanner, ListCopy& copy, int64_t count, const std::string& name,
                   ReadStats& stats) {
    const std::size_t len = name.size();
    if (len == 0 || count == 0) {
        stats.scanned += count;
        return {0, count};
    }
    Scanned s{0, count};
    scanner.Backward(0, count, static_cast<std::size_t>(RecordSize), [&](const RecordBlock& b) {
        for (int64_t k = b.count - 1; k >= 0; --k) {
            ++stats.scanned;
            if (CompareWithStored(name, b.Record(k), len) > 0) {
                s.place = b.first + k + 1;
                copy.MovedBack(b, s.place, s.moved, 1);
                s.moved = s.place;
                return false;
            }
        }
        copy.MovedBack(b, b.first, s.moved, 1);
        s.moved = b.first;
        return true;
    });
    return s;
}

// Copies view records [a, b) as new records a + shift, ...
void CopyView(ListCopy& copy, const View& view, int64_t a, int64_t b, int64_t shift) {
    if (a >= b)
        return;
    if (view.skip < 0 || b <= view.skip) {
        copy.Records(a, b, a + shift);
    } else if (a >= view.skip) {
        copy.Records(a + 1, b + 1, a + shift);
    } else {
        copy.Records(a, view.skip, a + shift);
        copy.Records(view.skip + 1, b + 1, view.skip + shift);
    }
}

} // namespace

ListingStore::ListingStore(shared::BrowserState& state, StoreMessages& messages, Counting counting)
    : state_(state), messages_(messages), counting_(counting) {}

namespace {

void See(SeenRecord* seen, const std::string& path, int64_t i, const char* stored, std::size_t n) {
    if (!seen)
        return;
    seen->path = path;
    seen->record = i;
    seen->stored.assign(stored, n);
}

} // namespace

int64_t ListingStore::Where(const OpenFile& f, int64_t count, int64_t i, const SeenRecord* seen,
                            const std::string* plain) {
    const bool ours = seen && seen->path == CurrentListFile;
    if (ours && seen->stored.size() == static_cast<std::size_t>(RecordSize)) {
        // The whole record seen: wherever it now stands.
        const int64_t at = LocateRecord(f, count, seen->stored, i, stats_);
        if (at >= 0)
            return at;
        throw FileError(shared::ErrorKind::Changed, shared::msg::ListingChangedElsewhere);
    }
    if (i < 0 || i >= count)
        OutsideRecords(CurrentListFile, i);
    std::string now;
    if (ours && seen->record == i) {
        now.resize(seen->stored.size());
        f.ReadAt(static_cast<uint64_t>(RecordOffset(i)), now.data(), now.size());
        stats_.bytes += static_cast<int64_t>(now.size());
        if (now == seen->stored)
            return i;
    } else if (plain) {
        // Nothing was read of this record: a rewrite in place keeps its
        // record's name, so the name must be there.
        char stored[NameWidth];
        f.ReadAt(static_cast<uint64_t>(RecordOffset(i)), stored, NameWidth);
        stats_.bytes += static_cast<int64_t>(NameWidth);
        if (DecodeLeading(std::string(stored, NameWidth), Name) ==
            shared::Trim(shared::LeftChars(*plain, NameWidth)))
            return i;
    } else {
        return i;
    }
    throw FileError(
        shared::ErrorKind::Changed,
        "Record " + std::to_string(i) + " of the list file \"" + CurrentListFile +
            "\" is no longer the listing that was read: the file was changed meanwhile");
}

// The sorted insert over the list without record skip (-1: the whole list).
// One replacement of the file under its writer lock; the caller's count is
// checked against the file as it is then.
ListChange ListingStore::PlaceRecord(const std::string& plain, int64_t replaced,
                                     const SeenRecord* seen) {
    int64_t skip = replaced;
    const std::string& path = CurrentListFile;
    const std::string name = shared::Trim(shared::LeftChars(plain, NameWidth));
    const std::size_t len = name.size();

    OpenFile source(path, OpenFile::Mode::Change, pending_);
    ++stats_.opens;
    const int64_t size = ListSize(source);
    const int64_t count = RecordCount(size);
    if (skip >= 0)
        skip = Where(source, count, skip, seen, nullptr);
    const View view{skip >= 0 ? count - 1 : count, skip};
    // A list that lost records since the caller counted them is refused; one
    // that gained some (another writer added them) is scanned whole, so that
    // the order holds.
    const int64_t claimed = std::max<int64_t>(0, state_.ListingCount - (skip >= 0 ? 1 : 0));
    if (counting_ == Counting::Kept && claimed > view.count)
        FewerRecords(path);
    const int64_t scanCount = view.count;
    platform::FileReplacement out(source);
    RecordScanner scanner(source, stats_);
    ListCopy copy(source, scanner, out, stats_);

    // The size of the list as the insertion sees it, rounded to whole records.
    const int64_t listBytes = size - (skip >= 0 ? RecordSize : 0) - HeadSize;
    const int64_t fileCount = shared::DivRoundHalfEven(listBytes, RecordSize);

    // An insertion writes the records its scan passes as it goes; a
    // replacement keeps the offsets of those beyond the one it replaces, so
    // it scans first.
    Scanned scanned{0, view.count};
    if (skip < 0)
        scanned = ScanMoving(scanner, copy, scanCount, name, stats_);
    else
        scanned.place = ScanBackward(scanner, view, scanCount, name, stats_);
    int64_t place = scanned.place;
    if (pending_)
        pending_->RunPending();

    if (scanCount > 0) {
        bool below = false;
        if (len > 0) {
            char first[NameWidth];
            source.ReadAt(static_cast<uint64_t>(RecordOffset(view.Old(0))), first, len);
            stats_.bytes += static_cast<int64_t>(len);
            below = CompareWithStored(name, first, len) < 0;
        }
        if (below || fileCount == 0)
            place = 0;
    }

    CopyView(copy, view, 0, place, 0);
    copy.NewRecord(ScrambleRecord(plain), place);
    CopyView(copy, view, place, scanned.moved, 1);
    copy.Finish(view.count + 1);
    out.Commit();
    return Changed(copy.Index(), place, view.count + 1);
}

ListChange ListingStore::Changed(const LetterIndex& index, int64_t record, int64_t count) {
    Index = index;
    ListChange change;
    change.record = static_cast<int32_t>(record);
    change.count = count;
    change.index = index;
    return change;
}

std::string ListingStore::ReadListingName(int32_t i, SeenRecord* seen) {
    OpenFile f(CurrentListFile, OpenFile::Mode::Read);
    ++stats_.opens;
    if (i < 0)
        OutsideRecords(CurrentListFile, i);
    char stored[NameWidth];
    f.ReadAt(static_cast<uint64_t>(RecordOffset(i)), stored, NameWidth);
    stats_.bytes += static_cast<int64_t>(NameWidth);
    See(seen, CurrentListFile, i, stored, NameWidth);
    return DecodeLeading(std::string(stored, NameWidth), Name);
}

std::string ListingStore::ReadListing(int32_t i, SeenRecord* seen) {
    if (state_.ListingCount <= i) {
        messages_.ShowMessage(shared::msg::InvalidRecordRead);
        return std::string();
    }
    OpenFile f(CurrentListFile, OpenFile::Mode::Read);
    ++stats_.opens;
    if (i < 0)
        OutsideRecords(CurrentListFile, i);
    std::string stored(static_cast<std::size_t>(RecordSize), '\0');
    f.ReadAt(static_cast<uint64_t>(RecordOffset(i)), stored.data(), stored.size());
    stats_.bytes += RecordSize;
    See(seen, CurrentListFile, i, stored.data(), stored.size());
    return DecodeRecord(stored);
}

int32_t ListingStore::RewriteListing(int32_t i, const std::string& plain, SeenRecord* seen) {
    if (state_.ListingCount <= i) {
        messages_.ShowMessage(shared::msg::InvalidRecordChange);
        return -1;
    }
    OpenFile f(CurrentListFile, OpenFile::Mode::Change, pending_);
    ++stats_.opens;
    // A rewrite never lengthens the file: the record must be there whole, in
    // the file as it is under the lock, and still be the listing read.
    const int64_t at = Where(f, RecordCount(static_cast<int64_t>(f.Size())), i, seen, &plain);
    const std::string stored = ScrambleRecord(plain);
    f.WriteAt(static_cast<uint64_t>(RecordOffset(at)), stored.data(), stored.size());
    // The edit is on the disk when the command reports it done.
    f.Flush();
    See(seen, CurrentListFile, at, stored.data(), stored.size());
    return static_cast<int32_t>(at);
}

ListChange ListingStore::InsertListing(const std::string& plain) {
    return PlaceRecord(plain, -1, nullptr);
}

ListChange ListingStore::DeleteListing(int32_t i, const SeenRecord* seen) {
    OpenFile source(CurrentListFile, OpenFile::Mode::Change, pending_);
    ++stats_.opens;
    const int64_t size = ListSize(source);
    const int64_t count = RecordCount(size);
    const int64_t at = Where(source, count, i, seen, nullptr);
    platform::FileReplacement out(source);
    RecordScanner scanner(source, stats_);
    ListCopy copy(source, scanner, out, stats_);
    copy.Records(0, at, 0);
    copy.Records(at + 1, count, at);
    copy.Finish(count - 1);
    out.Commit();
    return Changed(copy.Index(), at, count - 1);
}

ListChange ListingStore::ReplaceListing(int32_t i, const std::string& plain,
                                        const SeenRecord* seen) {
    if (i < 0)
        OutsideRecords(CurrentListFile, i);
    return PlaceRecord(plain, i, seen);
}

void ListingStore::LoadLetterIndex(const std::string& path) {
    OpenFile f(path, OpenFile::Mode::Read);
    ++stats_.opens;
    std::string bytes(static_cast<std::size_t>(IndexSize), '\0');
    f.ReadAt(static_cast<uint64_t>(IndexOffset), bytes.data(), bytes.size());
    stats_.bytes += IndexSize;
    Index = DecodeLetterIndex(bytes);
}

void ListingStore::RebuildLetterIndex(const std::string& path) {
    OpenFile f(path, OpenFile::Mode::Read);
    ++stats_.opens;
    Index = IndexOf(f, std::max<int32_t>(0, state_.ListingCount));
}

LetterIndex ListingStore::IndexOf(const OpenFile& f, int64_t count) {
    // Only the first byte of each name counts (the rule reads four); the file
    // passes in few large reads all the same.
    LetterIndexRule rule;
    RecordScanner(f, stats_).Forward(0, count, 4, [&](const RecordBlock& b) {
        const char* record = b.bytes;
        for (int64_t r = 0, n = b.count; r < n; ++r, record += RecordSize)
            rule.Feed(FirstNameByte(*record));
        return true;
    });
    return rule.Finish();
}

void ListingStore::WriteIndex(OpenFile& f) {
    ListSize(f);
    const std::string wanted = EncodeLetterIndex(Index);
    std::string onDisk(wanted.size(), '\0');
    f.ReadAt(static_cast<uint64_t>(IndexOffset), onDisk.data(), onDisk.size());
    stats_.bytes += IndexSize;
    if (onDisk != wanted) {
        f.WriteAt(static_cast<uint64_t>(IndexOffset), wanted.data(), wanted.size());
        f.Flush();
    }
}

void ListingStore::SaveLetterIndex(const std::string& path) {
    OpenFile f(path, OpenFile::Mode::Change, pending_);
    ++stats_.opens;
    WriteIndex(f);
}

void ListingStore::ReindexList(const std::string& path, int32_t visibleRows) {
    state_.VisibleRows = visibleRows;
    // The index of the records the file holds under its lock, whatever the
    // count says: another writer may have changed the file since.
    OpenFile f(path, OpenFile::Mode::Change, pending_);
    ++stats_.opens;
    Index = IndexOf(f, RecordCount(static_cast<int64_t>(f.Size())));
    WriteIndex(f);
}

std::vector<std::string> ListingStore::ReadNameWindow(int32_t top, int32_t n) {
    std::vector<std::string> names;
    if (n <= 0)
        return names;
    OpenFile f(CurrentListFile, OpenFile::Mode::Read);
    ++stats_.opens;
    const int64_t count = RecordCount(static_cast<int64_t>(f.Size()));
    if (top < 0 || int64_t{top} + n > count)
        OutsideRecords(CurrentListFile, top < 0 ? top : int64_t{top} + n - 1);
    names.reserve(static_cast<std::size_t>(n));
    // One read from the first name to the end of the last one.
    const std::size_t span = static_cast<std::size_t>((int64_t{n} - 1) * RecordSize) + NameWidth;
    std::vector<char> stored(span);
    f.ReadAt(static_cast<uint64_t>(RecordOffset(top)), stored.data(), span);
    stats_.bytes += static_cast<int64_t>(n) * static_cast<int64_t>(NameWidth);
    char decoded[NameWidth];
    for (int32_t k = 0; k < n; ++k) {
        auto e = DecodeNameInto(stored.data() + static_cast<std::size_t>(k) * RecordSize, NameWidth,
                                decoded);
        names.emplace_back(e.first, e.second);
    }
    return names;
}

ListingFields ListingStore::ReadCard(int32_t i, SeenRecord* seen) {
    if (i < 0 || i >= state_.ListingCount)
        return ListingFields();
    OpenFile f(CurrentListFile, OpenFile::Mode::Read);
    ++stats_.opens;
    // The fields, and with seen the two marker bytes too.
    const int64_t wanted = seen ? RecordSize : MarkerOffset;
    std::string stored(static_cast<std::size_t>(RecordSize), '\0');
    f.ReadAt(static_cast<uint64_t>(RecordOffset(i)), stored.data(),
             static_cast<std::size_t>(wanted));
    stats_.bytes += wanted;
    See(seen, CurrentListFile, i, stored.data(), stored.size());
    return FieldsOf(DecodeRecord(stored));
}

int64_t ListingStore::FindSeen(const SeenRecord& seen) {
    OpenFile f(CurrentListFile, OpenFile::Mode::Read);
    ++stats_.opens;
    return LocateRecord(f, RecordCount(static_cast<int64_t>(f.Size())), seen.stored, seen.record,
                        stats_);
}

namespace {

// Whether the lookup of a typed text may search a run by halves: the text
// begins with a byte above 32 and holds no control byte, and the index
// records no run that begins with a space or a control byte. In a list that
// this system writes the leading name parts of a run, as long as such a
// text, then never fall from one record to the next; the halving also meets
// every record it reads with the same tests.
bool MayHalve(const std::string& typed, const LetterIndex& index) {
    if (typed.empty() || shared::IsTrimmedByte(static_cast<unsigned char>(typed[0])))
        return false;
    for (char c : typed)
        if (static_cast<unsigned char>(c) < 32)
            return false;
    for (int c = 0; c <= 32; ++c)
        if (index.first[static_cast<std::size_t>(c)] != -1 ||
            index.last[static_cast<std::size_t>(c)] != -1)
            return false;
    return true;
}

// A leading part of a stored name that the halving cannot rely on: it begins
// with a byte of 32 or less, or holds a control byte.
bool Unruly(const char* stored, std::size_t n) {
    if (shared::IsTrimmedByte(FirstNameByte(stored[0])))
        return true;
    for (std::size_t k = 0; k < n; ++k)
        if (static_cast<uint8_t>(static_cast<uint8_t>(stored[k]) ^ FieldMask(Name)) < 32)
            return true;
    return false;
}

} // namespace

int32_t ListingStore::FindTypedName(const std::string& typed, int32_t start, int32_t end) {
    const std::size_t len = typed.size();
    // A trimmed name is never longer than its field.
    if (len > NameWidth)
        return -1;
    int64_t a = std::max<int32_t>(start, 0);
    int64_t b = std::min<int64_t>(end, int64_t{state_.ListingCount} - 1);
    if (a > b)
        return -1;
    OpenFile f(CurrentListFile, OpenFile::Mode::Read);
    ++stats_.opens;
    b = std::min<int64_t>(b, RecordCount(static_cast<int64_t>(f.Size())) - 1);
    if (a > b)
        return -1;
    if (MayHalve(typed, Index)) {
        const int64_t found = HalveRun(f, typed, a, b);
        if (found != Unsorted)
            return static_cast<int32_t>(found);
    }
    return static_cast<int32_t>(ScanRun(f, typed, a, b));
}

// The first record of a..b whose leading name part equals typed, found by
// halving the run: the first record whose part does not sort below typed,
// if it equals typed. The usual match at the start of the run costs one
// read. Unsorted when a record read is unruly or out of order with the
// others read: the run is then not one this system wrote, and only a scan
// finds the scan's record.
int64_t ListingStore::HalveRun(const OpenFile& f, const std::string& typed, int64_t a, int64_t b) {
    const std::size_t len = typed.size();
    char stored[NameWidth];
    char decoded[NameWidth];
    // Record r's leading part, decoded and trimmed; false for an unruly one.
    std::string_view part;
    auto read = [&](int64_t r) {
        f.ReadAt(static_cast<uint64_t>(RecordOffset(r)), stored, len);
        stats_.bytes += static_cast<int64_t>(len);
        if (Unruly(stored, len))
            return false;
        auto e = DecodeNameInto(stored, len, decoded);
        part = std::string_view(e.first, e.second);
        return true;
    };
    if (!read(a))
        return Unsorted;
    const int first = shared::CompareBytes(typed, part);
    if (first == 0)
        return a;
    if (first < 0)
        return -1; // the whole run sorts above typed
    // Records before lo sort below typed, records from hi on do not; the
    // leading parts read on either side must keep their order.
    int64_t lo = a + 1, hi = b + 1;
    std::string below(part), above;
    bool haveAbove = false;
    while (lo < hi) {
        const int64_t m = lo + (hi - lo) / 2;
        if (!read(m) || shared::CompareBytes(below, part) > 0 ||
            (haveAbove && shared::CompareBytes(part, above) > 0))
            return Unsorted;
        if (shared::CompareBytes(typed, part) > 0) {
            lo = m + 1;
            below.assign(part);
        } else {
            hi = m;
            above.assign(part);
            haveAbove = true;
        }
    }
    return haveAbove && above == typed ? lo : -1;
}

// The first record of a..b whose leading name part equals typed, read
// forwards in blocks that grow from one record.
int64_t ListingStore::ScanRun(const OpenFile& f, const std::string& typed, int64_t a, int64_t b) {
    const std::size_t len = typed.size();
    std::vector<char> buffer;
    int64_t block = 1;
    while (a <= b) {
        const int64_t n = std::min(block, b - a + 1);
        const std::size_t span = static_cast<std::size_t>((n - 1) * RecordSize) + len;
        if (buffer.size() < span)
            buffer.resize(span);
        if (span > 0)
            f.ReadAt(static_cast<uint64_t>(RecordOffset(a)), buffer.data(), span);
        stats_.bytes += static_cast<int64_t>(span);
        for (int64_t r = 0; r < n; ++r) {
            const char* stored = buffer.data() + static_cast<std::size_t>(r * RecordSize);
            if (CompareWithStored(typed, stored, len) == 0)
                return a + r;
        }
        a += n;
        block = std::min(block * 2, BlockRecords);
    }
    return -1;
}

} // namespace store
