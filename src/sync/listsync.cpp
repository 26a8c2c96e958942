/*
 * Brings a list file and a server's address book into step in both directions, with a state file
 * recording which listing and card were paired. The run reads what the server reports, joins list
 * and state by name, and sorts listings into kept, gone, edited and fresh. The deciding methods
 * send removals and edits to the server at once, but only gather changes to the list and the
 * state. A second pass uploads fresh listings and writes the new state. The list is then changed
 * and the state committed last, so a run cut short before that still has the old state to start
 * from.
 */
#include "listsync.h"

#include "platform/files.h"
#include "shared/codepage.h"
#include "shared/error.h"
#include "shared/strings.h"
#include "store/listbatch.h"
#include "store/listformat.h"
#include "store/listinguid.h"
#include "store/recordscanner.h"
#include "sync/cardmerge.h"
#include "sync/syncstate.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace listsync {

namespace {

// Conditional writes tried again after the card changed meanwhile.
constexpr int WriteTries = 4;
// New cards sent side by side.
constexpr std::size_t UploadBatch = 8;

// The identity of a listing: the UUID of its field bytes.
std::string KeyOf(const char* plain) {
    // The second argument is fixed at 1, so equal listings share a key however many of them the
    // list holds. substr(9) leaves off the uid's first nine characters.
    return store::ListingUid(std::string_view(plain, store::CardBytes), 1).substr(9);
}

std::string FieldText(const char* plain, store::Field f) {
    return std::string(shared::Trimmed(plain + store::Fields[f].offset,
                                       static_cast<std::size_t>(store::Fields[f].width)));
}

// XORs each byte in and multiplies, wrapping modulo 2^64. Two texts can share a hash, so a match
// is a hint: PairByPhone compares the phone text itself before it pairs.
uint64_t HashOf(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// Compares the first CardBytes bytes, the same range KeyOf takes, so whatever a record holds after
// them does not make two listings differ.
bool SameFields(const std::string& a, const std::string& b) {
    return a.compare(0, store::CardBytes, b, 0, store::CardBytes) == 0;
}

// Names from the list and the state are code page text, while notes are UTF-8, so a name passes
// through here before it goes into a note.
std::string Shown(const std::string& codePageName) {
    return shared::CodePageToUtf8(codePageName);
}

// A listing of the list as the run read it.
struct Record {
    int64_t index = -1;
    // The record's bytes as read from the file. Remove names a listing to the batch by these, not
    // by its index.
    std::string stored;
    // The decoded record, from which the fields, the key and the card text are taken.
    std::string plain;
    std::string key;
};

// What the server said of a card of the state.
enum class There { Same, Changed, Removed };

// An item starts unclaimed and ThereOf claims it for a state entry. What is still unclaimed, and
// not removed, once the state's entries have been asked about is a card new on the server.
struct ServerItem {
    std::string etag;
    bool removed = false;
    bool claimed = false; // a card of the state
};

class Run {
public:
    // The book, the codec and the options are held by reference and must outlive the run; the file
    // name is copied.
    Run(const std::string& file, AddressBook& book, CardCodec& codec, const SyncOptions& options)
        : file_(file), statePath_(StatePathOf(file)), book_(book), codec_(codec),
          options_(options) {}

    SyncReport Go();

private:
    // ---- Reading ------------------------------------------------------------
    void ReadChanges();
    void JoinListAndState();
    void Group(std::vector<Record>& records, std::vector<StateEntry>& entries);
    There ThereOf(const StateEntry& e);
    void PairByPhone();
    Record ReadRecord(int64_t index);
    void FetchCards();

    // ---- Deciding -----------------------------------------------------------
    void DecideKept(const StateEntry& e, const Record& r);
    void DecideGone(const StateEntry& e);
    void DecideEdit(const StateEntry& e, const Record& r);
    void DecideServerNew(const std::string& href);
    const ServerCard* CardAt(const std::string& href);
    const ServerCard* FetchAgain(const std::string& href);
    bool ReadCard(const ServerCard& card, CardListing& out);
    // The entry of a listing and the card it is.
    StateEntry EntryOf(const std::string& plain, const ServerCard& card, const std::string& uid);
    void Insert(const std::string& plain);
    // A card of the server that has no listing here: the fresh listing of
    // the same fields where there is one (a run that stopped before its state
    // was kept, an export read by another device), else a new listing; true
    // for a new listing.
    bool TakeCard(const ServerCard& card, const CardListing& read);
    void Remove(const Record& r) { batch_.removals.push_back(r.stored); }
    // A fresh listing of these fields not yet paired; -1 when none.
    std::ptrdiff_t FreshWithKey(const std::string& key);
    void Note(const std::string& text) { report_.notes.push_back(text); }

    // ---- Writing ------------------------------------------------------------
    void UploadAndWriteState();
    std::optional<StateEntry> Upload(const Record& r, const std::string& uid);
    void Progress(const std::string& text) {
        if (options_.progress)
            options_.progress(text);
    }

    const std::string file_;
    const std::string statePath_;
    AddressBook& book_;
    CardCodec& codec_;
    const SyncOptions& options_;
    SyncReport report_;

    // The old state is read from statePath_ twice more after this writer is made, the second time
    // while new entries are being added, so the new state must not take its place before Commit.
    std::unique_ptr<StateWriter> writer_;
    StateHead oldHead_;
    bool sameBook_ = false;
    Changes changes_;
    std::unordered_map<std::string, ServerItem> server_;
    // Stays open after the first pass, because ReadRecord and the upload pass read records by
    // index again. The list must keep its order and length until both are done.
    std::unique_ptr<platform::OpenFile> list_;
    int64_t count_ = 0;

    struct Kept {
        StateEntry e;
        Record r;
    };
    struct Edit {
        StateEntry e;
        Record r;
    };
    // A listing new here, kept small: a first sync of a large list holds
    // one for each listing.
    struct Fresh {
        int64_t index;
        uint64_t phone;     // a hash of its phone, for the pairing of edits
        bool taken = false; // paired with a card, or an edit
    };
    // Holds listings whose card was changed or removed on the server. One that is the same on both
    // sides goes into none of these vectors, and its old entry is carried over untouched.
    std::vector<Kept> kept_;
    std::vector<StateEntry> gone_;
    std::vector<Edit> edits_;
    std::vector<Fresh> fresh_;
    // The fresh listings by their identity, made when a card is to be paired
    // with one.
    std::unordered_multimap<std::string, std::size_t> freshByKey_;
    bool freshKeyed_ = false;
    std::unordered_map<std::string, ServerCard> cards_;

    // The state to write: entries of the old state left out or changed in
    // place (by card address), entries that come anew, and the fresh
    // listings to upload (by record).
    std::set<std::string> dropped_;
    // These are written at the old entry's place in the name order, so only a change that leaves
    // the name alone, such as a new etag, belongs here. Changed fields go through dropped_ and
    // added_ instead.
    std::unordered_map<std::string, StateEntry> refreshed_;
    std::vector<StateEntry> added_;
    std::vector<int64_t> uploads_; // in record order
    store::ListBatch batch_;
};

SyncReport Run::Go() {
    writer_ = std::make_unique<StateWriter>(statePath_);
    {
        StateReader state(statePath_);
        oldHead_ = state.Head();
    }
    // With a state made for another collection the token and the old entries are ignored: every
    // listing starts as fresh, and cards already on the server are paired with listings by key.
    sameBook_ = oldHead_.collection == book_.Collection();
    Progress("asking the server what changed");
    ReadChanges();
    list_ = std::make_unique<platform::OpenFile>(file_, platform::OpenFile::Mode::Read);
    if (list_->Size() < static_cast<uint64_t>(store::HeadSize))
        throw shared::Error(shared::ErrorKind::Corrupt,
                            "The list file \"" + file_ + "\" is shorter than its head");
    count_ = store::RecordCount(static_cast<int64_t>(list_->Size()));
    JoinListAndState();
    PairByPhone();
    FetchCards();

    for (const Kept& k : kept_)
        DecideKept(k.e, k.r);
    for (const StateEntry& e : gone_)
        DecideGone(e);
    for (const Edit& e : edits_)
        DecideEdit(e.e, e.r);
    std::vector<std::string> serverNew;
    // Claims are complete by now: Group asked ThereOf about the matched entries, FetchCards about
    // the gone and edited ones.
    for (const auto& [href, item] : server_)
        if (!item.claimed && !item.removed)
            serverNew.push_back(href);
    // server_ has no fixed order; sorting by address lets the same set of new cards be handled in
    // the same order on each run.
    std::sort(serverNew.begin(), serverNew.end());
    for (const std::string& href : serverNew)
        DecideServerNew(href);
    // Has to follow the decisions, since TakeCard can mark a fresh listing as taken and DecideEdit
    // can add one.
    for (const Fresh& f : fresh_)
        if (!f.taken)
            uploads_.push_back(f.index);
    std::sort(uploads_.begin(), uploads_.end());
    // The upload pass walks this vector with one cursor alongside the records. With 3, 3, 7 the
    // cursor would wait at the second 3 after record 3 had gone by, and record 7 would not be
    // sent.
    uploads_.erase(std::unique(uploads_.begin(), uploads_.end()), uploads_.end());

    const bool listChanges = !batch_.removals.empty() || !batch_.insertions.empty();
    // A new token alone is reason enough to write the state, or the next run would ask again from
    // the old one. On this return the writer is left without a Commit.
    if (sameBook_ && changes_.token == oldHead_.token && !listChanges && uploads_.empty() &&
        added_.empty() && dropped_.empty() && refreshed_.empty())
        return report_; // nothing to do, and the state says so already
    // Uploading comes before the list is changed because it finds records by the indexes of the
    // first pass. Commit comes last: after a stop before it, the next run still has the old state
    // and finds cards already sent by their fields.
    UploadAndWriteState();
    if (listChanges) {
        Progress("changing the list");
        store::ApplyListBatch(file_, batch_);
    }
    writer_->Commit();
    return report_;
}

// ---- Reading ----------------------------------------------------------------

void Run::ReadChanges() {
    const std::string token = sameBook_ ? oldHead_.token : "";
    changes_ = book_.ChangesSince(token);
    // Without a token the answer covers the whole collection, so ThereOf may take a card it does
    // not name as removed.
    if (token.empty())
        changes_.complete = true;
    for (const Changes::Item& item : changes_.items) {
        // Should an address come twice, the later item overwrites the earlier.
        ServerItem& s = server_[item.href];
        s.etag = item.etag;
        s.removed = item.removed;
    }
}

// Besides answering, this claims the server's item, so it must be asked for an entry before
// unclaimed items are taken as new cards. Asking again gives the same answer.
There Run::ThereOf(const StateEntry& e) {
    auto it = server_.find(e.href);
    // A complete answer names the cards that exist, so a missing one is gone. An answer since a
    // token names only changes, so a missing card is as it was.
    if (it == server_.end())
        return changes_.complete ? There::Removed : There::Same;
    it->second.claimed = true;
    if (it->second.removed)
        return There::Removed;
    return it->second.etag == e.etag ? There::Same : There::Changed;
}

// A merge of two inputs in name order, holding one name's records and entries at a time. With
// entries A, B, B, C and listings A, C, the A's meet in one group, both B's form a group without
// listings and so count as gone, and the C's meet in the next.
void Run::JoinListAndState() {
    StateReader state(statePath_);
    StateEntry next;
    bool haveNext = sameBook_ && state.Next(next);
    std::vector<Record> records;
    std::vector<StateEntry> entries;
    std::string groupName;
    // The entries that sort before name form groups of their own (their
    // listings are gone); those of the same name join its group.
    auto takeEntriesUpTo = [&](const std::string* name) {
        while (haveNext && (!name || CompareNames(next.name, *name) <= 0)) {
            if (name && CompareNames(next.name, *name) == 0) {
                entries.push_back(next);
            } else {
                std::vector<Record> none;
                std::vector<StateEntry> alone = {next};
                // This loop stops with next already holding the first entry of another name, so
                // the continue below must skip the read at the end of the outer loop, which would
                // lose that entry.
                while ((haveNext = state.Next(next)) && CompareNames(next.name, alone[0].name) == 0)
                    alone.push_back(next);
                Group(none, alone);
                continue;
            }
            haveNext = state.Next(next);
        }
    };
    store::ReadStats stats;
    std::string previous;
    store::RecordScanner(*list_, stats)
        .EachRecord(0, count_, store::AllFields, static_cast<std::size_t>(store::RecordSize),
                    [&](const store::RecordFields& f) {
                        const std::string name(f.text[store::Name]);
                        // The merge relies on name order: out of order, entries would be passed
                        // over and their cards taken as removed here. The error comes before
                        // anything is sent to the server or written to the list.
                        if (f.record > 0 && CompareNames(name, previous) < 0)
                            throw shared::Error(shared::ErrorKind::Corrupt,
                                                "The list file \"" + file_ +
                                                    "\" is not in name order (record " +
                                                    std::to_string(f.record) + "); see qln check");
                        // The test for record 0 opens the first group even when its name is empty
                        // and so equals the initial groupName.
                        if (f.record == 0 || name != groupName) {
                            if (f.record > 0)
                                Group(records, entries);
                            groupName = name;
                            takeEntriesUpTo(&groupName);
                        }
                        previous = name;
                        Record r;
                        r.index = f.record;
                        r.stored.assign(f.stored, static_cast<std::size_t>(store::RecordSize));
                        r.plain.assign(f.plain, static_cast<std::size_t>(store::RecordSize));
                        r.key = KeyOf(f.plain);
                        records.push_back(std::move(r));
                        return true;
                    });
    // A group is handed over when the next name begins, so the last one has to be closed here. An
    // empty list has none, and the call below then makes all entries of the state gone.
    if (count_ > 0)
        Group(records, entries);
    takeEntriesUpTo(nullptr);
}

// Sorts the listings and entries of one name in two steps: exact matches by key first, then what
// is left is paired by position as edits. Three left-over entries and one left-over listing give
// one edit and two gone entries. Both vectors are emptied for the next group.
void Run::Group(std::vector<Record>& records, std::vector<StateEntry>& entries) {
    // Listings still as they were synced: equal fields are equal listings.
    std::vector<bool> matched(entries.size(), false);
    // Points into records, which must not grow or be cleared until the loops below are done.
    std::vector<Record*> unmatched;
    for (Record& r : records) {
        bool found = false;
        for (std::size_t k = 0; k < entries.size() && !found; ++k) {
            // An entry is matched once, so with two equal listings and one entry the first listing
            // is matched and the second becomes fresh, to get a card of its own.
            if (matched[k] || entries[k].key != r.key)
                continue;
            matched[k] = found = true;
            // Must be asked even when the answer is Same, as this is where the entry's card is
            // claimed.
            if (ThereOf(entries[k]) != There::Same)
                kept_.push_back({entries[k], r});
        }
        if (!found)
            unmatched.push_back(&r);
    }
    // A listing gone and one new of the same name: an edit.
    std::size_t u = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (matched[k])
            continue;
        if (u < unmatched.size())
            edits_.push_back({entries[k], *unmatched[u++]});
        else
            gone_.push_back(entries[k]);
    }
    for (; u < unmatched.size(); ++u) {
        const Record& r = *unmatched[u];
        fresh_.push_back({r.index, HashOf(FieldText(r.plain.data(), store::Phone))});
    }
    records.clear();
    entries.clear();
}

// A listing gone and one new of the same phone number, one to one: an edit
// that changed the name.
void Run::PairByPhone() {
    // Runs after the whole join, because a changed name puts the old entry and the new listing
    // into different groups, where Group cannot see them together.
    if (gone_.empty() || fresh_.empty())
        return;
    std::unordered_multimap<uint64_t, std::size_t> byPhone;
    for (std::size_t i = 0; i < fresh_.size(); ++i)
        byPhone.emplace(fresh_[i].phone, i);
    std::vector<StateEntry> stillGone;
    for (StateEntry& e : gone_) {
        std::optional<std::size_t> pick;
        // An empty phone would match any listing without one, so such entries stay gone.
        if (!e.phone.empty()) {
            auto [from, to] = byPhone.equal_range(HashOf(e.phone));
            for (auto it = from; it != to && !pick; ++it)
                if (!fresh_[it->second].taken)
                    pick = it->second;
        }
        if (!pick) {
            stillGone.push_back(std::move(e));
            continue;
        }
        Record r = ReadRecord(fresh_[*pick].index);
        // Guards against two phones with the same hash; pairing on the hash alone could write one
        // person's listing into another's card.
        if (FieldText(r.plain.data(), store::Phone) != e.phone) {
            stillGone.push_back(std::move(e));
            continue;
        }
        // Keeps the listing from being paired again or uploaded as a new card.
        fresh_[*pick].taken = true;
        edits_.push_back({std::move(e), std::move(r)});
    }
    gone_ = std::move(stillGone);
}

Record Run::ReadRecord(int64_t index) {
    Record r;
    r.index = index;
    r.stored.resize(static_cast<std::size_t>(store::RecordSize));
    list_->ReadAt(static_cast<uint64_t>(store::RecordOffset(index)), r.stored.data(),
                  r.stored.size());
    r.plain = store::DecodeRecord(r.stored);
    r.key = KeyOf(r.plain.data());
    return r;
}

// Fetches ahead, in batches, the cards the deciding methods will look up with CardAt. Those known
// to be removed are left out, so the lookup gives null for them, which DecideKept and DecideEdit
// read as removed.
void Run::FetchCards() {
    std::vector<std::string> wanted;
    for (const Kept& k : kept_)
        if (ThereOf(k.e) == There::Changed)
            wanted.push_back(k.e.href);
    // This loop and the next also claim the cards of gone and edited entries, so they have to run
    // before the loop over server_, which would otherwise take those cards for new ones.
    for (const StateEntry& e : gone_)
        if (ThereOf(e) == There::Changed)
            wanted.push_back(e.href);
    // An edit needs the card even when the server did not change it, since MergeListing works on
    // its full text.
    for (const Edit& e : edits_)
        if (ThereOf(e.e) != There::Removed)
            wanted.push_back(e.e.href);
    for (const auto& [href, item] : server_)
        if (!item.claimed && !item.removed)
            wanted.push_back(href);
    // With 25 cards and a fetchBatch of 10 this asks for 1 to 10, 11 to 20 and 21 to 25. The batch
    // size must be at least 1, as the loop moves on by it.
    for (std::size_t at = 0; at < wanted.size(); at += options_.fetchBatch) {
        Progress("reading cards " + std::to_string(at + 1) + " to " +
                 std::to_string(std::min(wanted.size(), at + options_.fetchBatch)) + " of " +
                 std::to_string(wanted.size()));
        const std::vector<std::string> some(
            wanted.begin() + static_cast<std::ptrdiff_t>(at),
            wanted.begin() +
                static_cast<std::ptrdiff_t>(std::min(wanted.size(), at + options_.fetchBatch)));
        for (ServerCard& c : book_.Fetch(some))
            cards_[c.href] = std::move(c);
    }
}

// ---- Deciding ---------------------------------------------------------------

const ServerCard* Run::CardAt(const std::string& href) {
    auto it = cards_.find(href);
    return it == cards_.end() ? nullptr : &it->second;
}

// The old copy is erased first, so a card the server no longer returns gives null and not its
// stale text. Pointers got earlier for this address are invalid after the call.
const ServerCard* Run::FetchAgain(const std::string& href) {
    cards_.erase(href);
    for (ServerCard& c : book_.Fetch({href}))
        cards_[c.href] = std::move(c);
    return CardAt(href);
}

// On failure the reason goes into the report and the callers return without touching the listing
// or its state entry.
bool Run::ReadCard(const ServerCard& card, CardListing& out) {
    std::string why;
    if (codec_.Read(card.text, out, why))
        return true;
    Note("card " + card.href + " not taken: " + why);
    return false;
}

StateEntry Run::EntryOf(const std::string& plain, const ServerCard& card, const std::string& uid) {
    StateEntry e;
    e.key = KeyOf(plain.data());
    e.name = FieldText(plain.data(), store::Name);
    e.phone = FieldText(plain.data(), store::Phone);
    e.href = card.href;
    e.etag = card.etag;
    e.uid = uid;
    return e;
}

// Takes a decoded record and puts it into the file's stored form.
void Run::Insert(const std::string& plain) {
    batch_.insertions.push_back(store::ScrambleRecord(plain));
}

// Builds the index on first use, since it means reading each fresh record again for its key. It
// returns a position in fresh_ and not a pointer, because fresh_ can still grow.
std::ptrdiff_t Run::FreshWithKey(const std::string& key) {
    if (!freshKeyed_) {
        freshKeyed_ = true;
        for (std::size_t i = 0; i < fresh_.size(); ++i)
            freshByKey_.emplace(ReadRecord(fresh_[i].index).key, i);
    }
    auto [from, to] = freshByKey_.equal_range(key);
    for (auto it = from; it != to; ++it)
        if (!fresh_[it->second].taken)
            return static_cast<std::ptrdiff_t>(it->second);
    return -1;
}

// Unchanged here; changed or removed on the server.
void Run::DecideKept(const StateEntry& e, const Record& r) {
    const ServerCard* card = CardAt(e.href);
    if (!card) {
        Remove(r);
        dropped_.insert(e.href);
        ++report_.removedHere;
        return;
    }
    CardListing read;
    if (!ReadCard(*card, read))
        return; // kept as it was, to be tried again
    // The card changed in something the listing does not hold, such as a photo. Only the etag is
    // renewed, so the list stays as it is and the next run sees no change.
    if (SameFields(read.plain, r.plain)) {
        StateEntry fresh = e;
        fresh.etag = card->etag;
        refreshed_[e.href] = fresh;
        return;
    }
    Remove(r);
    Insert(read.plain);
    // Dropped and added anew, because the server's version may have another name and so another
    // place in the state.
    dropped_.insert(e.href);
    added_.push_back(EntryOf(read.plain, *card, UidOf(card->text)));
    ++report_.changedHere;
}

// Removed here; on the server as it was, changed or removed.
void Run::DecideGone(const StateEntry& e) {
    There there = ThereOf(e);
    const std::string etag = e.etag;
    for (int tries = 0; tries < WriteTries; ++tries) {
        if (there == There::Removed) {
            dropped_.insert(e.href);
            return;
        }
        const ServerCard* card = there == There::Changed ? CardAt(e.href) : nullptr;
        if (there == There::Changed && !card) {
            dropped_.insert(e.href);
            return;
        }
        if (there == There::Same || options_.prefer == Prefer::Here) {
            // In the first round an unchanged card was not fetched, so the state's etag is used;
            // otherwise it is the etag of the version just read.
            const WriteResult w = book_.Remove(e.href, card ? card->etag : etag);
            if (w.status == WriteStatus::Refused) {
                Note(Shown(e.name) + ": the server refused to remove its card");
                return;
            }
            // Any other status than Refused or Changed ends the entry, but only Done counts as a
            // removal made by this run.
            if (w.status != WriteStatus::Changed) {
                dropped_.insert(e.href);
                if (w.status == WriteStatus::Done)
                    ++report_.removedThere;
                return;
            }
            card = FetchAgain(e.href);
            there = card ? There::Changed : There::Removed;
            continue;
        }
        // Removed here and changed there: the change is kept.
        CardListing read;
        if (!ReadCard(*card, read))
            return;
        dropped_.insert(e.href);
        if (TakeCard(*card, read))
            Note(Shown(e.name) + ": removed here and changed on the server; the server's "
                                 "version is kept");
        return;
    }
    Note(Shown(e.name) + ": the server's card kept changing; left for the next sync");
}

// Edited here (e was the listing, r is it now).
void Run::DecideEdit(const StateEntry& e, const Record& r) {
    const ServerCard* card = CardAt(e.href);
    for (int tries = 0; tries < WriteTries; ++tries) {
        if (!card) {
            // Removed on the server: the edit is kept as a card of its own,
            // unless the server is preferred.
            dropped_.insert(e.href);
            if (options_.prefer == Prefer::Server) {
                Remove(r);
                ++report_.removedHere;
                return;
            }
            // The hash of 0 has no effect, as PairByPhone has already run. The listing stays in
            // the list and Go adds it to the uploads.
            fresh_.push_back({r.index, 0});
            Note(Shown(FieldText(r.plain.data(), store::Name)) +
                 ": changed here and removed on the server; sent as a new card");
            return;
        }
        CardListing read;
        if (!ReadCard(*card, read))
            return;
        StateEntry now = EntryOf(r.plain, *card, e.uid.empty() ? UidOf(card->text) : e.uid);
        // Both sides already agree, as when the same edit was made twice or an earlier run stopped
        // after its write. Only the state needs the new fields and etag.
        if (SameFields(read.plain, r.plain)) {
            dropped_.insert(e.href);
            added_.push_back(now);
            return;
        }
        // Worked out anew in each round, so a change that arrives between two tries is also
        // settled by the preference.
        const bool changedThere = card->etag != e.etag;
        if (changedThere && options_.prefer == Prefer::Server) {
            Remove(r);
            Insert(read.plain);
            dropped_.insert(e.href);
            added_.push_back(EntryOf(read.plain, *card, UidOf(card->text)));
            ++report_.changedHere;
            return;
        }
        if (changedThere && options_.prefer == Prefer::Both) {
            // Both kept: the server's version beside this one, which becomes
            // a card of its own.
            Insert(read.plain);
            dropped_.insert(e.href);
            added_.push_back(EntryOf(read.plain, *card, UidOf(card->text)));
            ++report_.addedHere;
            // The listing is not removed from the list; it only loses its old card to the server's
            // version and is uploaded with a new one.
            fresh_.push_back({r.index, 0});
            Note(Shown(FieldText(r.plain.data(), store::Name)) +
                 ": changed here and on the server; both versions are kept");
            return;
        }
        // Reached when the server's card is unchanged or this side is preferred. The etag is that
        // of the text being merged, so a later change on the server makes the write fail and is
        // not overwritten.
        const WriteResult w = book_.Replace(e.href, card->etag,
                                            MergeListing(card->text, read, r.plain.data(), codec_));
        if (w.status == WriteStatus::Done) {
            dropped_.insert(e.href);
            now.etag = w.etag;
            added_.push_back(now);
            ++report_.changedThere;
            return;
        }
        if (w.status == WriteStatus::Refused) {
            Note(Shown(e.name) + ": the server refused the change of its card");
            return;
        }
        card = FetchAgain(e.href);
    }
    Note(Shown(e.name) + ": the server's card kept changing; left for the next sync");
}

void Run::DecideServerNew(const std::string& href) {
    const ServerCard* card = CardAt(href);
    if (!card)
        return;
    CardListing read;
    if (!ReadCard(*card, read))
        return;
    TakeCard(*card, read);
}

bool Run::TakeCard(const ServerCard& card, const CardListing& read) {
    // The card gets its state entry whether it is paired with a fresh listing or inserted; only
    // the latter changes the list and the count.
    added_.push_back(EntryOf(read.plain, card, UidOf(card.text)));
    const std::ptrdiff_t twin = FreshWithKey(KeyOf(read.plain.data()));
    if (twin >= 0) {
        // The same listing new on both sides: paired.
        fresh_[static_cast<std::size_t>(twin)].taken = true;
        return false;
    }
    Insert(read.plain);
    ++report_.addedHere;
    return true;
}

// ---- Writing ----------------------------------------------------------------

std::optional<StateEntry> Run::Upload(const Record& r, const std::string& uid) {
    std::string id = uid;
    for (int tries = 0; tries < WriteTries; ++tries) {
        ServerCard card;
        card.href = book_.NewHref(id);
        card.text = codec_.Card(r.plain.data(), book_.Version(), id);
        const WriteResult w = book_.Create(card.href, card.text);
        if (w.status == WriteStatus::Done) {
            card.etag = w.etag;
            ++report_.addedThere;
            return EntryOf(r.plain, card, id);
        }
        // A card is there already: this listing's own (sent by a run that
        // stopped before it kept its state), or another's.
        if (const ServerCard* there = FetchAgain(card.href)) {
            CardListing read;
            std::string why;
            // Uses the codec directly and not ReadCard, so that an unreadable card of someone else
            // at this address leaves no note.
            if (codec_.Read(there->text, read, why) && SameFields(read.plain, r.plain))
                return EntryOf(r.plain, *there, UidOf(there->text));
        }
        // Another card has the address or the UID: one of their own.
        id = "quillon-" + uid.substr(uid.rfind(':') + 1) + "-" + std::to_string(tries + 2);
    }
    Note(Shown(FieldText(r.plain.data(), store::Name)) + ": no free address for its card");
    return std::nullopt;
}

// The second pass over the list: the fresh listings become cards (their
// UIDs as an export gives them), and the new state is written in name order
// from the old state's entries as they stay, the entries that come anew, and
// the uploaded cards.
void Run::UploadAndWriteState() {
    StateHead head;
    head.collection = book_.Collection();
    head.token = changes_.token;
    head.cards = book_.Version() == CardVersion::V4 ? "4.0" : "3.0";
    writer_->Start(head);
    std::sort(added_.begin(), added_.end(), [](const StateEntry& a, const StateEntry& b) {
        return CompareNames(a.name, b.name) < 0;
    });
    std::size_t nextAdded = 0;
    StateReader state(statePath_);
    StateEntry old;
    bool haveOld = sameBook_ && state.Next(old);
    // Everything that sorts before name (everything when null).
    auto emitUpTo = [&](const std::string* name) {
        for (;;) {
            const bool oldFirst =
                haveOld && (!name || CompareNames(old.name, *name) <= 0) &&
                (nextAdded == added_.size() || CompareNames(old.name, added_[nextAdded].name) <= 0);
            if (oldFirst) {
                // dropped_ holds back old entries only. An entry in added_ with the same address
                // is still written, which is how a changed listing replaces its old entry.
                if (!dropped_.count(old.href)) {
                    auto r = refreshed_.find(old.href);
                    writer_->Add(r != refreshed_.end() ? r->second : old);
                }
                haveOld = state.Next(old);
                continue;
            }
            if (nextAdded < added_.size() &&
                (!name || CompareNames(added_[nextAdded].name, *name) <= 0)) {
                writer_->Add(added_[nextAdded++]);
                continue;
            }
            return;
        }
    };
    if (!uploads_.empty()) {
        // The cards go in batches, side by side; their entries follow in
        // record order.
        struct Pending {
            Record r;
            std::string uid;
            std::string href;
            std::string card;
        };
        std::vector<Pending> batch;
        std::size_t done = 0;
        auto send = [&] {
            if (batch.empty())
                return;
            Progress("sending cards " + std::to_string(done + 1) + " to " +
                     std::to_string(done + batch.size()) + " of " +
                     std::to_string(uploads_.size()));
            std::vector<std::pair<std::string, std::string>> cards;
            for (const Pending& p : batch)
                cards.push_back({p.href, p.card});
            const std::vector<WriteResult> results = book_.CreateAll(cards);
            for (std::size_t i = 0; i < batch.size(); ++i) {
                std::optional<StateEntry> e;
                // A result that is missing or not Done sends the card through Upload, which looks
                // at what stands at the address and tries other uids.
                if (i < results.size() && results[i].status == WriteStatus::Done) {
                    ++report_.addedThere;
                    // The text is left empty because EntryOf takes only the address and the etag
                    // from the card.
                    e = EntryOf(batch[i].r.plain, {batch[i].href, results[i].etag, ""},
                                batch[i].uid);
                } else {
                    e = Upload(batch[i].r, batch[i].uid);
                }
                if (e) {
                    emitUpTo(&e->name);
                    writer_->Add(*e);
                }
            }
            done += batch.size();
            batch.clear();
        };
        store::ListingUids uids;
        store::ReadStats stats;
        std::size_t next = 0;
        store::RecordScanner(*list_, stats)
            .EachRecord(0, count_, store::AllFields, static_cast<std::size_t>(store::RecordSize),
                        [&](const store::RecordFields& f) {
                            // Asked for each record, before the test for an upload, so that the
                            // sequence of uids runs over the whole list and not just over the
                            // listings sent.
                            const std::string uid = uids.Next(f.plain);
                            // The end test comes first, so uploads_ is not read past its end once
                            // the last upload has been found.
                            if (next == uploads_.size() || uploads_[next] != f.record)
                                return true;
                            ++next;
                            Pending p;
                            p.r.index = f.record;
                            p.r.stored.assign(f.stored,
                                              static_cast<std::size_t>(store::RecordSize));
                            p.r.plain.assign(f.plain, static_cast<std::size_t>(store::RecordSize));
                            p.uid = uid;
                            p.href = book_.NewHref(uid);
                            p.card = codec_.Card(f.plain, book_.Version(), uid);
                            batch.push_back(std::move(p));
                            if (batch.size() == UploadBatch)
                                send();
                            return true;
                        });
        // Sends the rest: 20 uploads go as 8, 8 and 4, and this call sends the 4. With nothing
        // left it does nothing.
        send();
    }
    // Writes what sorts after the last uploaded card, or the whole state when there were no
    // uploads.
    emitUpTo(nullptr);
}

} // namespace

// The "here" counts are list changes, the "on the server" counts are card writes. Listings and
// cards that were merely paired appear in neither.
std::string CountsLine(const SyncReport& r) {
    return "added " + std::to_string(r.addedHere) + ", changed " + std::to_string(r.changedHere) +
           ", removed " + std::to_string(r.removedHere) + " here; added " +
           std::to_string(r.addedThere) + ", changed " + std::to_string(r.changedThere) +
           ", removed " + std::to_string(r.removedThere) + " on the server";
}

SyncReport SyncList(const std::string& listFile, AddressBook& book, CardCodec& codec,
                    const SyncOptions& options) {
    return Run(listFile, book, codec, options).Go();
}

} // namespace listsync
