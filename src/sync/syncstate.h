// What a sync remembers between runs, kept beside the list in one file named
// after it ("LIST.qln.sync"): the address book it was synced with, the
// collection's sync token, and for each listing that was synced the card it
// is (address, ETag, UID) and the listing as it was then (its identity, name
// and phone). Nothing secret goes into it.
//
// The file is text: a first line that names the format, the collection and
// token lines, then one line an entry in the order of the list's names, so
// that a run reads it beside the list in one pass. Each value is written with
// its bytes below 33, "%" and those from 127 up as %XX.
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace listsync {

struct StateEntry {
    // The listing's identity: the name-based UUID of its field bytes (the
    // UID an export gives a listing at the first place of its bytes).
    std::string key;
    // The listing's trimmed name and phone in the code page, as they were
    // when it was synced.
    std::string name;
    std::string phone;
    // The card: its address on the server (a path), ETag and UID.
    std::string href;
    std::string etag;
    std::string uid;
};

struct StateHead {
    // The address of the address book collection.
    std::string collection;
    // The collection's sync token when the last run ended ("" when none).
    std::string token;
    // The version of the cards the collection takes: "3.0" or "4.0".
    std::string cards;
};

// "LIST.sync" beside the list file.
std::string StatePathOf(const std::string& listFile);

// Reads a state file entry by entry. A file that does not exist is an empty
// state; a file that is no state, or whose entries are out of name order, is
// refused (shared::Error of kind Corrupt).
class StateReader {
public:
    explicit StateReader(const std::string& path);
    ~StateReader();

    const StateHead& Head() const { return head_; }
    // The next entry into e; false after the last.
    bool Next(StateEntry& e);

private:
    bool NextLine(std::string& line);
    [[noreturn]] void Refuse(const std::string& why) const;

    std::string path_;
    std::unique_ptr<platform::OpenFile> file_;
    uint64_t offset_ = 0;
    std::string buffer_;
    std::size_t at_ = 0;
    int64_t lineNo_ = 0;
    StateHead head_;
    std::string lastName_;
    bool first_ = true;
};

// Writes a new state file as a replacement of the old one; nothing changes
// before Commit(). It holds the state's writer lock from the start, so that
// one run at a time syncs a list.
class StateWriter {
public:
    explicit StateWriter(const std::string& path);
    // The head, before the first entry.
    void Start(const StateHead& head);
    // Entries come in the order of their names (CompareNames).
    void Add(const StateEntry& e);
    void Commit();

private:
    platform::FileReplacement out_;
    std::string buffer_;
};

// A value as the file holds it (bytes below 33, "%" and from 127 up as %XX),
// and back; false for a "%" that is not %XX.
std::string EncodedValue(const std::string& value);
bool DecodeValue(std::string_view text, std::string& out);
// The values of a line as the file holds them, separated by single spaces.
std::vector<std::string_view> SplitValues(std::string_view line);

// The order of entries, and of the list's names: -1, 0 or 1.
int CompareNames(const std::string& a, const std::string& b);

} // namespace listsync
