// The operations on the current list file. Every operation opens the file,
// does its work and closes it before returning; nothing of the list is kept
// in memory but its letter index and its count.
#pragma once

#include "shared/browserstate.h"
#include "store/listformat.h"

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
    const ReadStats& Stats() const { return stats_; }

    // The trimmed name of record i; a record past the end is a file error.
    std::string ReadListingName(int32_t i);
    // The decoded (plain) 382-byte record, or "" with "Invalid Record Read!"
    // when i is not below ListingCount.
    std::string ReadListing(int32_t i);
    // Writes the plain record over record i in place; "Invalid Record Change!"
    // and nothing written when i is not below ListingCount.
    void RewriteListing(int32_t i, const std::string& plain);
    // Inserts the plain record at its sorted place (after the last record whose
    // name sorts below it, before equal names) through one replacement of the
    // file that already carries the rebuilt letter index; returns its number.
    int32_t InsertListing(const std::string& plain);
    // Removes record i through one replacement; true when the new copy took
    // the list file's place.
    bool DeleteListing(int32_t i);
    // Record i replaced by the plain record at its sorted place, in one
    // replacement: byte for byte DeleteListing(i) then InsertListing(plain).
    // Returns the new record's number.
    int32_t ReplaceListing(int32_t i, const std::string& plain);

    void LoadLetterIndex(const std::string& path);
    void RebuildLetterIndex(const std::string& path);
    void SaveLetterIndex(const std::string& path);
    // Sets VisibleRows to the caller's figure, rebuilds and saves the index.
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
    shared::BrowserState& state_;
    StoreMessages& messages_;
    PendingMessages* pending_ = nullptr;
    ReadStats stats_;
};

// The letter-index rule over the first bytes of the names, in record order.
LetterIndex BuildLetterIndex(const std::vector<uint8_t>& firstBytes);

} // namespace store
