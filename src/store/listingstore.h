// The operations on the current list file. Every operation opens the file,
// does its work and closes it before returning; nothing of the list is kept
// in memory but its letter index and its count.
#pragma once

#include "platform/files.h"
#include "shared/browserstate.h"
#include "store/listformat.h"
#include "store/readstats.h"

#include <cstdint>
#include <string>
#include <vector>


namespace store {

// How the store reports its two messages ("Invalid Record Read!",
// "Invalid Record Change!"); the program connects it to its message box.
class StoreMessages {
public:
    virtual ~StoreMessages() = default;
    virtual void ShowMessage(const std::string& text) = 0;
};

// Hook run once inside an insertion while both files are open, so that the
// pending window messages can run (the busy panel paints then); and while a
// change waits for another program's writer lock.
class PendingMessages : public platform::LockWaiter {
public:
    virtual void RunPending() = 0;
    void StillWaiting() override {}
    void DoneWaiting() override {}
};

// A record as its reader saw it: the list file, the record's number and the
// stored bytes that were read of it (the whole record, or a leading part such
// as its name). The store keeps nothing of what it read; a caller that means
// to change a record it read hands this back with the change.
struct SeenRecord {
    std::string path;
    int64_t record = -1;
    std::string stored;
    bool Names(const std::string& file, int64_t i) const { return record == i && path == file; }
};

// What a change of the list did. Record numbers are those of the new copy.
struct ListChange {
    // The record that was inserted, or the number that the deleted record had.
    int32_t record = -1;
    // The records the list file holds after the change: the caller's count
    // plus or minus one, unless another program changed the file before this
    // change took its lock.
    int64_t count = 0;
    // The letter index that the new copy carries (also in Index).
    LetterIndex index;
};

// How a store counts the records a change works on.
enum class Counting {
    // From ListingCount, the view of the caller: a file that holds fewer
    // records than the caller counts is refused, as the view would be stale.
    Kept,
    // From the file as it is under its lock, for a caller that keeps no view
    // of the list (qln).
    FollowFile,
};

class ListingStore {
public:
    ListingStore(shared::BrowserState& state, StoreMessages& messages,
                 Counting counting = Counting::Kept);

    // The path of the open list file, exactly as the catalogue holds it.
    std::string CurrentListFile;
    // The in-memory letter index of the current list.
    LetterIndex Index;

    void SetPendingMessages(PendingMessages* pending) { pending_ = pending; }
    const ReadStats& Stats() const { return stats_; }

    // The trimmed name of record i; a record past the end is a file error.
    // With seen, the 40 stored name bytes are put there.
    std::string ReadListingName(int32_t i, SeenRecord* seen = nullptr);
    // The decoded (plain) 382-byte record, or "" with "Invalid Record Read!"
    // when i is not below ListingCount. With seen, the stored record is put
    // there.
    std::string ReadListing(int32_t i, SeenRecord* seen = nullptr);

    // The changes. Each holds the list file's writer lock from before it
    // reads the file until its result is in place, and works from the file as
    // it is then. Which record a change of record i changes, under the lock:
    // - given a SeenRecord of this file that holds a whole record, the record
    //   that holds exactly those 382 bytes now: record i when it still does,
    //   else wherever another program's changes moved it. When none does, the
    //   listing was changed or removed by another program, and the change is
    //   refused (an error of kind Changed);
    // - given a SeenRecord of record i of this file that holds a leading part,
    //   record i, which must still begin with the bytes seen (else the same
    //   refusal);
    // - without one, record i; a rewrite checks that it holds the plain
    //   record's name.

    // Writes the plain record over the record in place and returns its
    // number; "Invalid Record Change!" and nothing written (-1) when i is not
    // below ListingCount. seen then holds the bytes written, so that it names
    // the listing as it now is.
    int32_t RewriteListing(int32_t i, const std::string& plain, SeenRecord* seen = nullptr);
    // Inserts the plain record at its sorted place (after the last record whose
    // name sorts below it, before equal names) through one replacement of the
    // file that already carries the rebuilt letter index, which Index then
    // holds. Every record of the file takes part; with Counting::Kept, a file
    // that holds fewer records than ListingCount is refused.
    ListChange InsertListing(const std::string& plain);
    // Removes the record through one replacement; the change names the
    // number it had.
    ListChange DeleteListing(int32_t i, const SeenRecord* seen = nullptr);
    // Record i replaced by the plain record at its sorted place, in one
    // replacement: byte for byte DeleteListing(i) then InsertListing(plain).
    ListChange ReplaceListing(int32_t i, const std::string& plain,
                              const SeenRecord* seen = nullptr);

    void LoadLetterIndex(const std::string& path);
    // The index of the first ListingCount records, into Index.
    void RebuildLetterIndex(const std::string& path);
    // Index into the file's head, in place, where it differs.
    void SaveLetterIndex(const std::string& path);
    // Sets VisibleRows to the caller's figure, then rebuilds the index of the
    // records the file holds and saves it, under one lock. A change above
    // needs none: its new copy carries its index.
    void ReindexList(const std::string& path, int32_t visibleRows);

    // The browser's direct reads, each through one opening of the file.
    // Trimmed names of records top .. top + n - 1, in one read.
    std::vector<std::string> ReadNameWindow(int32_t top, int32_t n);
    // The eight trimmed fields of record i; with seen, the stored record is
    // put there.
    ListingFields ReadCard(int32_t i, SeenRecord* seen = nullptr);
    // Where the whole record seen stands in the file now: its record number,
    // or -1 when no record holds it (another program changed or removed the
    // listing). Through one opening, without the lock.
    int64_t FindSeen(const SeenRecord& seen);
    // The first record a in start..end whose first L name bytes, decoded and
    // trimmed, equal typed (L = typed length); -1 when none. A run in name
    // order is searched by halves, in about log2 of its length reads; one
    // that is not (names that begin with a space or hold control bytes, or
    // out of order) is read forwards, as the scan of every record would.
    int32_t FindTypedName(const std::string& typed, int32_t start, int32_t end);

private:
    // The record a change of record i works on, by the rule above.
    int64_t Where(const platform::OpenFile& f, int64_t count, int64_t i, const SeenRecord* seen,
                  const std::string* plain);
    ListChange PlaceRecord(const std::string& plain, int64_t replaced, const SeenRecord* seen);
    ListChange Changed(const LetterIndex& index, int64_t record, int64_t count);
    LetterIndex IndexOf(const platform::OpenFile& f, int64_t count);
    static constexpr int64_t Unsorted = -2;
    int64_t HalveRun(const platform::OpenFile& f, const std::string& typed, int64_t a, int64_t b);
    int64_t ScanRun(const platform::OpenFile& f, const std::string& typed, int64_t a, int64_t b);
    void WriteIndex(platform::OpenFile& f);

    shared::BrowserState& state_;
    StoreMessages& messages_;
    const Counting counting_;
    PendingMessages* pending_ = nullptr;
    ReadStats stats_;
};

} // namespace store
