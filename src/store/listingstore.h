// The operations on the current list file. Every operation opens the file,
// does its work and closes it before returning; nothing of the list is kept
// in memory but its letter index and its count.
#pragma once

#include "shared/browserstate.h"
#include "store/listformat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class OpenFile;
}

namespace store {

// How the store reports its two messages ("Invalid Record Read!",
// "Invalid Record Change!"); the program connects it to its message box.
class StoreMessages {
public:
    virtual ~StoreMessages() = default;
    virtual void ShowMessage(const std::string& text) = 0;
};

// Hook run once inside an insertion while both files are open, so that the
// pending window messages can run (the busy panel paints then).
class PendingMessages {
public:
    virtual ~PendingMessages() = default;
    virtual void RunPending() = 0;
};

// What the store has read, for tests that show an operation reads nothing.
struct ReadStats {
    int64_t opens = 0;
    int64_t bytes = 0;
    // Names compared by insertion scans.
    int64_t scanned = 0;
};

class ListingStore {
public:
    ListingStore(shared::BrowserState& state, StoreMessages& messages);

    // The path of the open list file, exactly as the catalogue holds it.
    std::string CurrentListFile;
    // The in-memory letter index of the current list.
    LetterIndex Index;

    void SetPendingMessages(PendingMessages* pending) { pending_ = pending; }
    // For a caller that keeps no view of the list (qln): the changes take the
    // count of the file as it is under its lock and pass over ListingCount.
    void FollowFile(bool on) { followFile_ = on; }
    const ReadStats& Stats() const { return stats_; }

    // The trimmed name of record i; a record past the end is a file error.
    std::string ReadListingName(int32_t i);
    // The decoded (plain) 382-byte record, or "" with "Invalid Record Read!"
    // when i is not below ListingCount.
    std::string ReadListing(int32_t i);

    // The changes. Each holds the list file's writer lock from before it
    // reads the file until its result is in place, and works from the file as
    // it is then. A change of record i after ReadListing(i) or
    // ReadListingName(i) refuses (a file error) when the record no longer
    // holds what was read: the file was changed meanwhile, and the record may
    // be another listing.

    // Writes the plain record over record i in place; "Invalid Record Change!"
    // and nothing written when i is not below ListingCount. The record must
    // still hold the listing read, or at least (when none was read) the name
    // of the plain record.
    void RewriteListing(int32_t i, const std::string& plain);
    // Inserts the plain record at its sorted place (after the last record whose
    // name sorts below it, before equal names) through one replacement of the
    // file that already carries the rebuilt letter index, which Index then
    // holds; returns its number. Every record of the file takes part; a file
    // that holds fewer records than ListingCount is refused.
    int32_t InsertListing(const std::string& plain);
    // Removes record i through one replacement; true when the new copy took
    // the list file's place.
    bool DeleteListing(int32_t i);
    // Record i replaced by the plain record at its sorted place, in one
    // replacement: byte for byte DeleteListing(i) then InsertListing(plain).
    // Returns the new record's number.
    int32_t ReplaceListing(int32_t i, const std::string& plain);

    // The records the list file holds after this store's last insertion,
    // deletion or replacement: ListingCount + 1 or - 1, unless another
    // program changed the file before that change took its lock.
    int64_t ChangedCount() const { return changedCount_; }

    void LoadLetterIndex(const std::string& path);
    // The index of the first ListingCount records, into Index.
    void RebuildLetterIndex(const std::string& path);
    // Index into the file's head, in place, where it differs.
    void SaveLetterIndex(const std::string& path);
    // Sets VisibleRows to the caller's figure, then rebuilds the index of the
    // records the file holds and saves it, under one lock. Right after an
    // insertion, deletion or replacement of the same file, whose new copy
    // already carries its index, it reads and writes nothing.
    void ReindexList(const std::string& path, int32_t visibleRows);

    // The browser's direct reads, each through one opening of the file.
    // Trimmed names of records top .. top + n - 1.
    std::vector<std::string> ReadNameWindow(int32_t top, int32_t n);
    // The eight trimmed fields of record i.
    ListingFields ReadCard(int32_t i);
    // The first record a in start..end whose first L name bytes, decoded and
    // trimmed, equal typed (L = typed length); -1 when none.
    int32_t FindTypedName(const std::string& typed, int32_t start, int32_t end);

private:
    // The stored bytes of the record last read, as far as they were read.
    struct Seen {
        std::string path;
        int64_t record = -1;
        std::string stored;
    };
    void Remember(int64_t i, const char* stored, std::size_t n);
    void ExpectSeen(const platform::OpenFile& f, int64_t i, const std::string* plain);
    int64_t PlaceRecord(const std::string& plain, int64_t skip);
    void Carried(const LetterIndex& index, int64_t count);
    LetterIndex IndexOf(const platform::OpenFile& f, int64_t count);
    void WriteIndex(platform::OpenFile& f);

    shared::BrowserState& state_;
    StoreMessages& messages_;
    PendingMessages* pending_ = nullptr;
    ReadStats stats_;
    bool followFile_ = false;
    Seen seen_;
    // The file whose last change put its index in place with it.
    std::string carried_;
    int64_t changedCount_ = 0;
};

// The letter-index rule over the first bytes of the names, in record order.
LetterIndex BuildLetterIndex(const std::vector<uint8_t>& firstBytes);

} // namespace store
