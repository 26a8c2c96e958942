// The store's changes on a scratch copy of any bytes as a list file: a change
// that fails leaves the file byte for byte as it was and no scratch file
// beside it; one that succeeds leaves exactly the file that the format's and
// the store's rules give (size, the record in its place, the letter index
// that its records give, whatever the old index said: what ReindexList
// leaves), and the index in memory that the file carries.
//
// Input: a head of 16 bytes, the plain record of 382 bytes, then the list
// file.
//   0  change: 0 insert, 1 delete, 2 replace, 3 rewrite, 4 reindex
//   1  flags: 1 wide record number, 2 ReadListing first, 4 ReadListingName
//      first, 8 the store follows the file (as qln's does), 16 another
//      writer deletes a record between the read and the change, 32 a call of
//      the file layer fails, each call of the change in turn, 64 the kept
//      records go through the kernel to the byte (as whole blocks of a long
//      list do), so that short lists take that way too
//   2  record number (u32)     6 count parameter (u32)     10 count mode
//   11 the record the other writer deletes (u32)
//   15 the error of the failing call: EIO (ENOSPC for a write), EACCES,
//      EINTR, ENOENT
#include "support/check.h"
#include "support/fuzzinput.h"
#include "support/listmodel.h"
#include "support/storeharness.h"

#include "platform/filehooks.h"
#include "shared/constants.h"
#include "store/listcheck.h"
#include "store/listformat.h"
#include "support/filefaults.h"
#include "support/tempdir.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>
#include <string>

namespace {

using fuzz::FailsWithFileError;
using fuzz::ListModel;
using store::RecordOffset;
using store::RecordSize;

constexpr std::size_t HeadBytes = 16;
constexpr int32_t VisibleRows = 18;
// The calls of one change that fail in turn, at most.
constexpr int MaxCalls = 400;

enum Change { Insert, Delete, Replace, Rewrite, Reindex, Changes };

// The folder of the list: nothing but the list file in it, before and after.
const testsupport::TempDir& ListFolder() {
    static const testsupport::TempDir folder;
    return folder;
}

// What an input asks for.
struct Input {
    Change change;
    uint8_t flags;
    uint32_t raw;
    uint32_t countRaw;
    uint8_t countMode;
    uint32_t otherRaw;
    int failure;
    std::string plain;
    ListModel read;
};

// The errors a failing call gives, the first as ENOSPC where it writes.
constexpr int Failures[] = {EIO, EACCES, EINTR, ENOENT};

// One run of the change on a fresh copy of the list; the failAt-th call of
// the file layer fails when it is not 0. Returns whether that call was
// made (and failed).
bool RunChange(const Input& p, int failAt) {
    const Change change = p.change;
    const uint8_t flags = p.flags;
    const int failure = p.failure;
    const std::string& plain = p.plain;
    const ListModel& read = p.read;

    const testsupport::TempDir& folder = ListFolder();
    const std::string path = folder.File("list");
    testsupport::WriteBytes(path, read.Image());
    FUZZ_CHECK(folder.Entries() == std::vector<std::string>{"list"});

    const int32_t i = fuzz::PickRecord(p.raw, flags & 1, read.Count());
    fuzz::StoreOn s(path, (flags & 8) ? store::Counting::FollowFile : store::Counting::Kept);
    s.state.ListingCount = fuzz::PickCount(p.countMode, p.countRaw, read.Count());
    const int32_t listingCount = s.state.ListingCount;

    // What was read of record i before the change: its first seenBytes.
    std::size_t seenBytes = 0;
    store::SeenRecord seenRecord;
    if ((flags & 2) && !FailsWithFileError([&] { s.store.ReadListing(i, &seenRecord); }) &&
        listingCount > i)
        seenBytes = static_cast<std::size_t>(RecordSize);
    else if ((flags & 4) && !FailsWithFileError([&] { s.store.ReadListingName(i, &seenRecord); }))
        seenBytes = 40;
    // The file as the change finds it, maybe changed by another writer since.
    ListModel before = read;
    if ((flags & 16) && read.Count() > 0) {
        before =
            read.Deleted(static_cast<int64_t>(p.otherRaw % static_cast<uint64_t>(read.Count())));
        testsupport::WriteBytes(path, before.Image());
    }
    const int64_t count = before.Count();
    const bool seen = seenBytes > 0;
    // The record read is still there as it was read.
    const bool unchanged =
        !seen || (before.Stored(i).size() >= seenBytes &&
                  before.Stored(i).compare(0, seenBytes, read.Stored(i), 0, seenBytes) == 0);
    // A whole record read is found again wherever it stands: the records that
    // hold exactly its bytes, record i alone when it still does.
    const bool whole = seenBytes == static_cast<std::size_t>(RecordSize);
    std::vector<int64_t> holding;
    if (whole) {
        if (i >= 0 && i < count && before.Stored(i) == seenRecord.stored)
            holding = {i};
        else
            for (int64_t j = 0; j < count; ++j)
                if (before.Stored(j) == seenRecord.stored)
                    holding.push_back(j);
    }
    const auto held = [&](int64_t j) {
        return std::find(holding.begin(), holding.end(), j) != holding.end();
    };

    const std::size_t shownBefore = s.messages.shown.size();
    const int64_t opensBefore = s.store.Stats().opens;
    int64_t place = -1;
    int64_t written = -1;
    store::ListChange made;
    bool refusedByMessage = false;
    // One call of the change fails as the system would fail it.
    std::optional<testsupport::FileFault> fault;
    bool faulted = false;
    if (failAt > 0) {
        fault.emplace([&, calls = 0](const testsupport::FileCall& call) mutable {
            if (++calls != failAt)
                return 0;
            faulted = true;
            return call.call == testsupport::Call::Write && failure == EIO ? ENOSPC : failure;
        });
    }
    const bool failed = FailsWithFileError([&] {
        switch (change) {
        case Insert:
            made = s.store.InsertListing(plain);
            place = made.record;
            break;
        case Delete:
            made = s.store.DeleteListing(i, &seenRecord);
            FUZZ_CHECK(whole ? held(made.record) : made.record == i);
            break;
        case Replace:
            made = s.store.ReplaceListing(i, plain, &seenRecord);
            place = made.record;
            break;
        case Rewrite:
            written = s.store.RewriteListing(i, plain, &seenRecord);
            refusedByMessage = listingCount <= i;
            FUZZ_CHECK(refusedByMessage ? written == -1 : whole ? held(written) : written == i);
            break;
        default:
            s.store.ReindexList(path, VisibleRows);
            break;
        }
    });
    fault.reset();
    if (refusedByMessage) {
        FUZZ_CHECK(s.messages.shown.size() == shownBefore + 1);
        FUZZ_CHECK(s.messages.shown.back() == shared::msg::InvalidRecordChange);
    } else {
        FUZZ_CHECK(s.messages.shown.size() == shownBefore);
    }

    // When the change may be made, and the file it leaves.
    const bool inRecords = i >= 0 && i < count;
    bool allowed = before.HasHead();
    ListModel after = before;
    switch (change) {
    case Insert:
        allowed = allowed && (listingCount <= count || (flags & 8));
        if (allowed) {
            after = before.Inserted(plain);
            FUZZ_CHECK(failed || place == before.InsertPlace(plain));
        }
        break;
    case Delete:
        allowed = allowed && (whole ? !holding.empty() : inRecords && unchanged);
        if (allowed)
            after = before.Deleted(whole ? (failed ? holding[0] : made.record) : i);
        break;
    case Replace:
        allowed = allowed && (whole ? !holding.empty() : inRecords && unchanged) &&
                  (std::max(0, listingCount - 1) <= count - 1 || (flags & 8));
        if (allowed) {
            // Of the records that hold the bytes read, the one the file shows
            // replaced.
            int64_t target = whole ? holding[0] : i;
            for (int64_t j : holding)
                if (before.Deleted(j).Inserted(plain).Image() == testsupport::ReadBytes(path))
                    target = j;
            const ListModel deleted = before.Deleted(target);
            after = deleted.Inserted(plain);
            FUZZ_CHECK(failed || place == deleted.InsertPlace(plain));
        }
        break;
    case Rewrite:
        // A rewrite keeps the record's name: the record must still be the one
        // read, or hold the name of the new record when none was read.
        allowed =
            !refusedByMessage &&
            (whole ? !holding.empty()
                   : i >= 0 && RecordOffset(i) + RecordSize <= before.Size() &&
                         (seen ? unchanged : before.Name(i) == fuzz::Trimmed(plain.substr(0, 40))));
        if (allowed) {
            int64_t target = whole ? (written >= 0 ? written : holding[0]) : i;
            // A flush that failed may have left the write at any record read.
            for (int64_t j : holding)
                if (written < 0 &&
                    before.Rewritten(j, plain).Image() == testsupport::ReadBytes(path))
                    target = j;
            after = before.Rewritten(target, plain);
        }
        break;
    default:
        if (allowed) {
            after = before.Reindexed();
            FUZZ_CHECK(s.state.VisibleRows == VisibleRows);
        }
        break;
    }

    const std::string bytes = testsupport::ReadBytes(path);
    FUZZ_CHECK(folder.Entries() == std::vector<std::string>{"list"});
    if (faulted && failed) {
        // A replacement that a failed call stopped did nothing. A write in
        // place whose flush failed is reported so, written or not.
        const bool inPlace = change == Rewrite || change == Reindex;
        FUZZ_CHECK(bytes == before.Image() || (inPlace && allowed && bytes == after.Image()));
        return faulted;
    }
    FUZZ_CHECK(failed == (!allowed && !refusedByMessage));
    if (!allowed) {
        FUZZ_CHECK(bytes == before.Image());
        return faulted;
    }
    FUZZ_CHECK(bytes.size() == after.Image().size());
    FUZZ_CHECK(bytes == after.Image());

    if (change == Insert || change == Delete || change == Replace) {
        // The new copy carried its index: the change says so, and the store
        // holds it.
        FUZZ_CHECK(s.store.Index == after.IndexOfRecords());
        FUZZ_CHECK(made.index == after.IndexOfRecords());
        FUZZ_CHECK(made.count == after.Count());
        // A list that passes the check still passes it after the change.
        if (before.Sound())
            FUZZ_CHECK(store::CheckList(path).empty());
        // Whatever the old index said, the new copy is what a rebuild of
        // its index leaves.
        s.store.ReindexList(path, VisibleRows);
        FUZZ_CHECK(testsupport::ReadBytes(path) == bytes);
    }
    FUZZ_CHECK(s.store.Stats().opens > opensBefore);
    return faulted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const Change change = static_cast<Change>(in.U8() % Changes);
    const uint8_t flags = in.U8();
    const uint32_t raw = in.U32();
    const uint32_t countRaw = in.U32();
    const uint8_t countMode = in.U8();
    const uint32_t otherRaw = in.U32();
    const int failure = Failures[in.U8() % 4];
    in.SkipTo(HeadBytes);
    std::string plain = in.Bytes(static_cast<std::size_t>(RecordSize));
    plain.resize(static_cast<std::size_t>(RecordSize), ' ');
    const ListModel read(in.Rest());

    const Input input{change, flags, raw, countRaw, countMode, otherRaw, failure, plain, read};
    namespace hooks = platform::filehooks;
    const hooks::KeptRecords way = hooks::SetKeptRecords(
        (flags & 64) ? hooks::KeptRecords::Bytes : hooks::KeptRecords::Blocks);
    struct Restore {
        hooks::KeptRecords way;
        ~Restore() { hooks::SetKeptRecords(way); }
    } restore{way};
    if (!(flags & 32)) {
        RunChange(input, 0);
        return 0;
    }
    // Every call of the change fails in turn, until the change makes fewer.
    for (int failAt = 1; failAt <= MaxCalls && RunChange(input, failAt); ++failAt) {
    }
    return 0;
}
