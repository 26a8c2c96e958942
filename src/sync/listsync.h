// Two-way sync of a list with an address book, three-way against the state
// of the last run (syncstate.h):
// - new on one side: created on the other; removed on one side and unchanged
//   on the other: removed there; changed on one side only: changed there;
// - a listing edited here (one listing gone, one new, of the same name, else
//   of the same phone) is sent as a change of its card, written into the card
//   the server holds (cardmerge.h);
// - changed on both sides: both kept (the server's version becomes a listing
//   beside this one, which becomes a card of its own), unless a side is
//   preferred; removed on one side and changed on the other: the change is
//   kept, unless a side is preferred;
// - the same listing new on both sides (a run stopped before its state was
//   kept, or a card another program made of an export) is paired, not copied.
//
// Every write to the server is conditional: a card that changed meanwhile
// (412) is read again and reconciled in the same run. The list changes in
// one replacement at the end of the run, the state after it; a run stopped
// at any step leaves the list as it was or with all its changes, and the next
// run finishes the work without duplicating or losing a listing or a card.
#pragma once

#include "sync/addressbook.h"

#include <functional>
#include <string>
#include <vector>

namespace listsync {

enum class Prefer { Both, Here, Server };

struct SyncOptions {
    Prefer prefer = Prefer::Both;
    // Cards fetched in one request.
    std::size_t fetchBatch = 100;
    // Told what the run is doing ("uploading 120 of 10000"), for a progress
    // display; may be empty.
    std::function<void(const std::string&)> progress;
};

struct SyncReport {
    int addedHere = 0, changedHere = 0, removedHere = 0;
    int addedThere = 0, changedThere = 0, removedThere = 0;
    // One line (UTF-8) for each card that could not be taken, with the
    // reason, and for each change on both sides.
    std::vector<std::string> notes;
};

// "added 3, changed 1, removed 0 here; added 0, changed 2, removed 1 on the
// server".
std::string CountsLine(const SyncReport& report);

// Syncs the list file with the address book. Failures of the list, the
// state or the server are thrown (shared::Error); whatever was done on the
// server before then, the list and state stay as they were.
SyncReport SyncList(const std::string& listFile, AddressBook& book, CardCodec& codec,
                    const SyncOptions& options);

} // namespace listsync
