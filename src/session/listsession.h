// The open list as the main window shows it: the list file and its store, the
// browsing state, the window of rows, the card, the typed-name lookup and the
// listing commands' work on the file. Qt-free: the window shows what the
// session says and turns the user's keys and clicks into its calls.
#pragma once

#include "platform/files.h"
#include "shared/browserstate.h"
#include "store/listformat.h"
#include "store/listingstore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace session {

// What the name list shows after a window fill.
struct WindowRows {
    // The list is empty: the name list shows no rows (and nothing else of it
    // changes).
    bool empty = false;
    // The rows were read anew: names replaces every row of the name list.
    bool read = false;
    std::vector<std::string> names;
    // The row to mark, -1 for none.
    int marked = -1;
};

// How a list file opened.
enum class Opening {
    Opened,
    // No regular file of that name.
    Missing,
    // A file too short to hold the head of a list file.
    NotAList,
};

// The moves of the navigation keys and the wheel.
enum class Move { PageUp, PageDown, End, Home, Up, Down };

// What a typed-name lookup found.
enum class Lookup {
    // The text is empty: the first listing is current.
    Emptied,
    // A listing whose name begins with the text is current, in the first row.
    Found,
    // Nothing matched: the selection stays.
    NotFound,
};

class ListSession {
public:
    explicit ListSession(store::StoreMessages& messages);

    shared::BrowserState State;
    store::ListingStore Store;
    // The position in the catalogue of the list the last switch opened; -1
    // for none.
    int ListPosition = -1;

    // The path of the open list file exactly as the catalogue holds it.
    const std::string& ListFile() const { return Store.CurrentListFile; }
    void SetListFile(const std::string& path) { Store.CurrentListFile = path; }

    // Opens the list file named by ListFile(): its count and its stored
    // letter index, with visibleRows rows in the window. A missing file or one
    // too short for a list leaves no list open (count 0, the window reset) and
    // nothing is written to it.
    Opening OpenList(int32_t visibleRows);
    // No list is open: count 0, the first listing current.
    void CloseList();
    // The first listing current in the first row (start-up, list switch).
    void GoToStart();

    // ---- the window of rows and the card ----

    // The window fill: the window brought in line with TopIndex, VisibleRows,
    // ListingCount and the list file, read anew when it moved, the count
    // changed, another list is open or always is set; then the row of the
    // current listing marked. A read that fails leaves the window counted as
    // not read, so the next fill reads again.
    WindowRows Fill(bool always);
    // The rows last read are no longer shown: the next fill reads them, also
    // when the count comes out as before.
    void ForgetWindow();
    // The eight fields of listing index, or empty fields when index is not a
    // listing of the list. The record read is the card's: the listing the
    // commands act on and the one the session keeps current when another
    // program changes the list.
    store::ListingFields Card(int32_t index);
    // The name of the current listing, or none when there is none.
    std::optional<std::string> CurrentName();

    // ---- browsing ----

    // A navigation key or a notch of the wheel.
    void Navigate(Move move);
    // The row marked by a click (-1 for none) becomes current.
    void ClickRow(int row);
    // The typed-name lookup of the name edit's text.
    Lookup LookupTyped(const std::string& typed);
    // A listing chosen in a search goes to the first row (or lower, near the
    // end of the list).
    void ShowChosen(std::optional<int32_t> chosen);

    // ---- another program's changes ----

    // Whether the list file changed since the session last read its count.
    bool ListFileChanged() const;
    // When it did: the count and the letter index read again, the card's
    // listing kept current where it still stands (it may have moved), and the
    // window to be read anew with visibleRows rows. Returns false when
    // nothing changed or no list is open.
    bool FollowFile(int32_t visibleRows);
    // The next look at the list file follows it even when it seems unchanged
    // (a follow that failed part way).
    void LookAgain() { lookAgain_ = true; }

    // ---- the listing commands ----

    // The listing the edit works on: the card's, found again in the file
    // (refused with an error of kind Changed when another program changed or
    // removed it); where the card shows none, record CurrentIndex read anew
    // (empty fields after "Invalid Record Read!"). Remembered for the change
    // that follows, which finds it again under the list's lock.
    store::ListingFields ReadForEdit();
    // The name of the listing a deletion asks about, chosen as for the edit.
    std::string ReadForDelete();

    // Adds the plain record; the new listing becomes current. The count is
    // the file's after the change, and visibleRows is the window's height.
    void Add(const std::string& plain, int32_t visibleRows);
    // Replaces the listing read for the edit by the plain record at its sorted
    // place, in one replacement of the file; the new listing becomes current.
    // Returns true when the count changed: another program changed the list
    // meanwhile.
    bool Replace(const std::string& plain, int32_t visibleRows);
    // Rewrites the listing read for the edit in place (its name is
    // unchanged), wherever it now stands; it stays current.
    void Rewrite(const std::string& plain);
    // Deletes the listing read for the deletion, wherever it now stands; the
    // listing after it becomes current, or the new last one.
    void Delete(int32_t visibleRows);
    // After an add or a renaming edit: the new listing in the first row of the
    // window, or the window at the end of the list. Returns the listing's
    // name for the name edit.
    std::string Reposition(const std::string& plain);
    // After a failed change: the count and the letter index taken again from
    // the list file. Returns true when the count changed.
    bool ResyncWithFile();

private:
    void ClampCurrent();
    // The current listing now stands at record at (a command found it where
    // another program's changes moved it): the window moves with it, so that
    // it keeps its row.
    void KeepRow(int32_t at);
    WindowRows FillOnce(bool always);
    // Follows the file: count, index, the card's listing kept current.
    void Follow();
    // A read of the browser that failed because another program changed the
    // list under it (it shrank): the session follows the file and reads once
    // more; the window is then read anew at the next look at the file.
    template <class Read> auto Reading(Read read) -> decltype(read()) {
        try {
            return read();
        } catch (const std::exception&) {
            if (!ListFileChanged())
                throw;
        }
        Follow();
        lookAgain_ = true;
        return read();
    }
    // The listing a command works on, remembered in seen_.
    store::ListingFields ReadForCommand();
    // The count and letter index of the list file as it is now.
    void ReadCount();

    store::SeenRecord card_;    // the record the card was read from
    store::SeenRecord seen_;    // the listing a command read, for its change
    std::string lastTypedText_; // the text of the previous non-empty lookup
    bool opened_ = false;       // a list file was opened
    platform::FileStamp stamp_; // the list file when its count was read
    bool lookAgain_ = false;
    int32_t rows_ = 0; // the rows of the window at full height
};

} // namespace session
