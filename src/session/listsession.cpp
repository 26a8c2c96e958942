#include "session/listsession.h"

#include "platform/files.h"
#include "shared/constants.h"
#include "shared/error.h"
#include "shared/strings.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace session {

namespace {

// A count of records as the browser holds it.
int32_t Counted(int64_t count) {
    return static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

// A record number moved forward, at most the last of count records. Sums are
// taken in 64 bits: near the largest count they pass the 32-bit range.
int32_t Below(int64_t wanted, int32_t count) {
    return static_cast<int32_t>(std::min<int64_t>(wanted, int64_t{count} - 1));
}

} // namespace

ListSession::ListSession(store::StoreMessages& messages) : Store(State, messages) {}

Opening ListSession::OpenList(int32_t visibleRows) {
    const std::string& path = ListFile();
    opened_ = false;
    card_ = store::SeenRecord();
    stamp_ = platform::StampOf(path);
    const bool exists = platform::FileExists(path);
    const uint64_t size = exists ? platform::FileSize(path) : 0;
    if (!exists || size < static_cast<uint64_t>(store::HeadSize)) {
        State.CurrentIndex = 0;
        State.TopIndex = 0;
        State.ListingCount = 0;
        State.LastMatch = 0;
        State.FilledTop = 0;
        State.FilledCount = 0;
        return exists ? Opening::NotAList : Opening::Missing;
    }
    State.VisibleRows = visibleRows;
    rows_ = visibleRows;
    State.ListingCount = Counted(store::RecordCount(static_cast<int64_t>(size)));
    Store.LoadLetterIndex(path);
    opened_ = true;
    return Opening::Opened;
}

void ListSession::CloseList() {
    opened_ = false;
    card_ = store::SeenRecord();
    State.CurrentIndex = 0;
    State.TopIndex = 0;
    State.ListingCount = 0;
}

void ListSession::GoToStart() {
    State.TopIndex = 0;
    State.CurrentIndex = 0;
}

// ---- the window of rows and the card ----

WindowRows ListSession::Fill(bool always) {
    return Reading([&] { return FillOnce(always); });
}

WindowRows ListSession::FillOnce(bool always) {
    shared::BrowserState& s = State;
    WindowRows rows;
    if (s.CurrentIndex < 0)
        s.CurrentIndex = 0;
    if (s.TopIndex < 0)
        s.TopIndex = 0;
    if (s.ListingCount == 0) {
        rows.empty = true;
        return rows;
    }
    if (s.ListingCount <= s.VisibleRows)
        s.VisibleRows = s.ListingCount;
    if (int64_t{s.TopIndex} + s.VisibleRows > s.ListingCount)
        s.TopIndex = s.ListingCount - s.VisibleRows;

    const bool filled =
        s.FilledTop == s.TopIndex && s.FilledCount == s.ListingCount && s.FilledFile == ListFile();
    if (always || !filled) {
        // Until the rows are in, the window counts as not read.
        s.FilledFile.clear();
        s.FilledCount = -1;
        rows.names = Store.ReadNameWindow(s.TopIndex, s.VisibleRows);
        rows.read = true;
        s.FilledTop = s.TopIndex;
        s.FilledCount = s.ListingCount;
        s.FilledFile = ListFile();
    }
    const int64_t r = int64_t{s.CurrentIndex} - s.TopIndex;
    if (r >= 0 && r < s.VisibleRows)
        rows.marked = static_cast<int>(r);
    return rows;
}

void ListSession::ForgetWindow() {
    State.FilledCount = -1;
}

store::ListingFields ListSession::Card(int32_t index) {
    // The current listing's card, read again where another program's change
    // moved the listing.
    const bool current = index == State.CurrentIndex;
    return Reading([&] {
        card_ = store::SeenRecord();
        const int32_t i = current ? State.CurrentIndex : index;
        if (i >= 0 && i <= State.ListingCount - 1)
            return Store.ReadCard(i, &card_);
        return store::ListingFields();
    });
}

std::optional<std::string> ListSession::CurrentName() {
    return Reading([&]() -> std::optional<std::string> {
        if (State.ListingCount == 0 || State.CurrentIndex < 0)
            return std::nullopt;
        return Store.ReadListingName(State.CurrentIndex);
    });
}

// ---- browsing ----

void ListSession::Navigate(Move move) {
    shared::BrowserState& s = State;
    switch (move) {
    case Move::PageUp:
        s.CurrentIndex = std::max(s.CurrentIndex - (s.VisibleRows - 1), 0);
        if (s.CurrentIndex < s.TopIndex)
            s.TopIndex = s.CurrentIndex;
        break;
    case Move::PageDown:
        s.CurrentIndex = Below(int64_t{s.CurrentIndex} + (s.VisibleRows - 1), s.ListingCount);
        if (int64_t{s.CurrentIndex} > int64_t{s.TopIndex} + s.VisibleRows - 1)
            s.TopIndex = s.CurrentIndex - (s.VisibleRows - 1);
        break;
    case Move::End:
        s.CurrentIndex = s.ListingCount - 1;
        s.TopIndex = s.ListingCount - s.VisibleRows;
        break;
    case Move::Home:
        s.CurrentIndex = 0;
        s.TopIndex = 0;
        break;
    case Move::Up:
        s.CurrentIndex = std::max(s.CurrentIndex - 1, 0);
        if (s.CurrentIndex < s.TopIndex)
            s.TopIndex = s.CurrentIndex;
        break;
    case Move::Down:
        s.CurrentIndex = Below(int64_t{s.CurrentIndex} + 1, s.ListingCount);
        if (int64_t{s.CurrentIndex} > int64_t{s.TopIndex} + s.VisibleRows - 1)
            s.TopIndex = s.CurrentIndex - s.VisibleRows + 1;
        break;
    }
}

void ListSession::ClickRow(int row) {
    State.CurrentIndex = State.TopIndex + row;
}

Lookup ListSession::LookupTyped(const std::string& typed) {
    shared::BrowserState& s = State;
    const int32_t length = static_cast<int32_t>(typed.size());
    if (length == 0) {
        s.TopIndex = 0;
        s.CurrentIndex = 0;
        return Lookup::Emptied;
    }
    const uint8_t c = static_cast<uint8_t>(typed[0]);
    int32_t start = Store.Index.first[c];
    const int32_t end = Store.Index.last[c];
    // While the user keeps typing, the scan goes on from the previous match.
    // It only may when the text grew from the text of that match.
    const bool grew =
        length > s.LastTypedLength && typed.compare(0, lastTypedText_.size(), lastTypedText_) == 0;
    if (grew && start < s.LastMatch)
        start = s.LastMatch;
    s.LastTypedLength = length;
    lastTypedText_ = typed;
    Lookup result = Lookup::NotFound;
    if (Store.Index.first[c] != -1 && start <= end) {
        const int32_t found = Store.FindTypedName(typed, start, end);
        if (found >= 0) {
            s.TopIndex = found;
            s.CurrentIndex = found;
            result = Lookup::Found;
        }
    }
    s.LastMatch = s.CurrentIndex;
    return result;
}

void ListSession::ShowChosen(std::optional<int32_t> chosen, const std::string& found) {
    if (!chosen)
        return;
    int32_t at = *chosen;
    if (!found.empty()) {
        // The window may have followed the file already, while the results
        // were shown.
        if (ListFileChanged())
            Follow();
        store::SeenRecord seen;
        seen.path = ListFile();
        seen.record = at;
        seen.stored = found;
        const int64_t now = Store.FindSeen(seen);
        if (now < 0)
            throw shared::Error(shared::ErrorKind::Changed, shared::msg::ListingChangedElsewhere);
        at = static_cast<int32_t>(now);
    }
    State.CurrentIndex = at;
    State.TopIndex = at;
}

// ---- another program's changes ----

bool ListSession::ListFileChanged() const {
    return opened_ && (lookAgain_ || platform::StampOf(ListFile()) != stamp_);
}

bool ListSession::FollowFile(int32_t visibleRows) {
    if (!ListFileChanged())
        return false;
    rows_ = visibleRows;
    Follow();
    return true;
}

void ListSession::Follow() {
    shared::BrowserState& s = State;
    lookAgain_ = false;
    ReadCount();
    // The card's listing stays current where it still stands, in the same
    // row of the window; a listing that is gone leaves its place current.
    if (!card_.stored.empty()) {
        int64_t at = -1;
        try {
            if (s.ListingCount > 0)
                at = Store.FindSeen(card_);
        } catch (...) {
            lookAgain_ = true;
            throw;
        }
        if (at >= 0)
            KeepRow(static_cast<int32_t>(at));
    }
    ClampCurrent();
    if (s.CurrentIndex < 0 && s.ListingCount > 0)
        s.CurrentIndex = 0;
    s.VisibleRows = rows_;
    // Records before the previous match may have come or gone: the next
    // lookup scans its letter's run from the start.
    s.LastMatch = 0;
    ForgetWindow();
}

// ---- the listing commands ----

store::ListingFields ListSession::ReadForCommand() {
    seen_ = store::SeenRecord();
    if (!card_.stored.empty() && card_.path == ListFile()) {
        const int64_t at = Store.FindSeen(card_);
        if (at < 0)
            throw shared::Error(shared::ErrorKind::Changed, shared::msg::ListingChangedElsewhere);
        seen_ = card_;
        seen_.record = at;
        return store::FieldsOf(store::DecodeRecord(card_.stored));
    }
    const std::string r = Store.ReadListing(State.CurrentIndex, &seen_);
    // After "Invalid Record Read!" the dialog opens with empty fields.
    return r.size() >= static_cast<std::size_t>(store::RecordSize) ? store::FieldsOf(r)
                                                                   : store::ListingFields();
}

store::ListingFields ListSession::ReadForEdit() {
    return ReadForCommand();
}

std::string ListSession::ReadForDelete() {
    if (!card_.stored.empty())
        return ReadForCommand().values[store::Name];
    seen_ = store::SeenRecord();
    return Store.ReadListingName(State.CurrentIndex, &seen_);
}

void ListSession::Add(const std::string& plain, int32_t visibleRows) {
    const store::ListChange change = Store.InsertListing(plain);
    State.CurrentIndex = change.record;
    // One more than before, unless another program changed the list
    // meanwhile: the count is the file's.
    State.ListingCount = Counted(change.count);
    // The new copy carries its index, which the store now holds.
    State.VisibleRows = visibleRows;
}

bool ListSession::Replace(const std::string& plain, int32_t visibleRows) {
    // One replacement of the file: if it fails the old listing is still
    // there, untouched.
    const store::ListChange change = Store.ReplaceListing(State.CurrentIndex, plain, &seen_);
    seen_ = store::SeenRecord();
    State.CurrentIndex = change.record;
    const bool counted = Counted(change.count) != State.ListingCount;
    State.ListingCount = Counted(change.count);
    State.VisibleRows = visibleRows;
    return counted;
}

void ListSession::Rewrite(const std::string& plain) {
    const int32_t at = Store.RewriteListing(State.CurrentIndex, plain, &seen_);
    if (at < 0 || at == State.CurrentIndex)
        return;
    // Another program moved the listing: the list is taken as it now is, and
    // the next lookup scans its letter's run from the start.
    KeepRow(at);
    ReadCount();
    State.LastMatch = 0;
}

void ListSession::Delete(int32_t visibleRows) {
    const store::ListChange change = Store.DeleteListing(State.CurrentIndex, &seen_);
    seen_ = store::SeenRecord();
    KeepRow(change.record);
    State.ListingCount = Counted(change.count);
    State.VisibleRows = visibleRows;
    ClampCurrent();
}

std::string ListSession::Reposition(const std::string& plain) {
    shared::BrowserState& s = State;
    s.TopIndex = s.CurrentIndex;
    if (int64_t{s.TopIndex} + s.VisibleRows > s.ListingCount) {
        s.TopIndex = s.ListingCount - s.VisibleRows;
        if (s.TopIndex < 0)
            s.TopIndex = 0;
    }
    if (s.CurrentIndex < 0 && s.ListingCount > 0)
        s.CurrentIndex = 0;
    return shared::Trim(
        shared::LeftChars(plain, static_cast<std::size_t>(store::Fields[store::Name].width)));
}

bool ListSession::ResyncWithFile() {
    const int32_t before = State.ListingCount;
    ReadCount();
    ClampCurrent();
    return State.ListingCount != before;
}

void ListSession::ReadCount() {
    shared::BrowserState& s = State;
    const std::string& path = ListFile();
    stamp_ = platform::StampOf(path);
    try {
        if (platform::FileExists(path) &&
            platform::FileSize(path) >= static_cast<uint64_t>(store::HeadSize)) {
            s.ListingCount =
                Counted(store::RecordCount(static_cast<int64_t>(platform::FileSize(path))));
            Store.LoadLetterIndex(path);
            return;
        }
    } catch (const std::exception&) {
    }
    s.ListingCount = 0;
    Store.Index.Clear();
}

void ListSession::KeepRow(int32_t at) {
    State.TopIndex = static_cast<int32_t>(int64_t{State.TopIndex} + at - State.CurrentIndex);
    State.CurrentIndex = at;
}

void ListSession::ClampCurrent() {
    if (State.CurrentIndex >= State.ListingCount)
        State.CurrentIndex = State.ListingCount - 1;
}

} // namespace session
