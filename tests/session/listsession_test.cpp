// The list session under the main window, driven without any window: what
// it reads of the file, what it tells the window to show, and what the
// listing commands leave in the file and in the browsing state.
#include "session/listsession.h"

#include "shared/error.h"
#include "store/listformat.h"
#include "support/listimage.h"
#include "support/otherprogram.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using session::ListSession;
using session::Lookup;
using session::Move;
using Names = std::vector<std::string>;

struct RecordedMessages : store::StoreMessages {
    std::vector<std::string> texts;
    void ShowMessage(const std::string& text) override { texts.push_back(text); }
};

std::string Plain(const std::string& name, const std::string& phone = "") {
    return store::BuildPlainRecord(testsupport::Listing(name, phone), 1);
}

// A session on a list file of these names, opened with a window of rows.
struct OpenSession {
    testsupport::TempDir dir;
    std::string path = dir.File("list.qln");
    RecordedMessages messages;
    ListSession session{messages};

    explicit OpenSession(const Names& names, int32_t rows = 3) {
        testsupport::WriteBytes(path, testsupport::ListImage(names));
        session.SetListFile(path);
        EXPECT_EQ(session.OpenList(rows), session::Opening::Opened);
    }
    Names FileNames() const { return testsupport::NamesOf(testsupport::ReadBytes(path)); }
    void OtherInserts(const std::string& name) { testsupport::OtherProgram(path).Insert(name); }
};

TEST(ListSession, OpensOnlyWhatHoldsAListHead) {
    testsupport::TempDir dir;
    RecordedMessages messages;
    ListSession s(messages);
    s.State.CurrentIndex = 4;
    s.SetListFile(dir.File("missing.qln"));
    EXPECT_EQ(s.OpenList(18), session::Opening::Missing);
    EXPECT_EQ(s.State.ListingCount, 0);
    EXPECT_EQ(s.State.CurrentIndex, 0);

    testsupport::WriteBytes(dir.File("short.qln"), std::string(100, 'x'));
    s.SetListFile(dir.File("short.qln"));
    EXPECT_EQ(s.OpenList(18), session::Opening::NotAList);
    EXPECT_EQ(testsupport::ReadBytes(dir.File("short.qln")), std::string(100, 'x'));

    testsupport::WriteBytes(dir.File("two.qln"), testsupport::ListImage({"ADAMS", "BAKER"}));
    s.SetListFile(dir.File("two.qln"));
    EXPECT_EQ(s.OpenList(18), session::Opening::Opened);
    EXPECT_EQ(s.State.ListingCount, 2);
    EXPECT_EQ(s.State.VisibleRows, 18);
    EXPECT_EQ(s.Store.Index.first['B'], 1);
}

// The window is read when it moves and not when only the mark moves; the
// names and the mark are what the name list shows.
TEST(ListSession, TheWindowIsReadOnlyWhenItMoves) {
    OpenSession f({"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS"});
    ListSession& s = f.session;
    session::WindowRows rows = s.Fill(false);
    EXPECT_TRUE(rows.read);
    EXPECT_EQ(rows.names, (Names{"ADAMS", "BAKER", "CLARK"}));
    EXPECT_EQ(rows.marked, 0);

    s.Navigate(Move::Down);
    rows = s.Fill(false);
    EXPECT_FALSE(rows.read);
    EXPECT_EQ(rows.marked, 1);

    s.Navigate(Move::End);
    rows = s.Fill(false);
    EXPECT_TRUE(rows.read);
    EXPECT_EQ(rows.names, (Names{"CLARK", "DAVIS", "EVANS"}));
    EXPECT_EQ(rows.marked, 2);
    EXPECT_EQ(s.State.TopIndex, 2);

    // The list lost records behind the session's back: the fill takes the
    // count from the file and reads the window that the list now has.
    testsupport::WriteBytes(f.path, testsupport::ListImage({"ADAMS", "BAKER"}));
    rows = s.Fill(true);
    EXPECT_TRUE(rows.read);
    EXPECT_EQ(rows.names, (Names{"ADAMS", "BAKER"}));
    EXPECT_EQ(s.State.ListingCount, 2);
    EXPECT_EQ(s.State.CurrentIndex, 1);

    s.CloseList();
    EXPECT_TRUE(s.Fill(false).empty);
}

TEST(ListSession, TypingGoesOnFromThePreviousMatchOnlyWhileTheTextGrows) {
    OpenSession f({"SALT", "SMITH", "SMYTHE", "TAYLOR"});
    ListSession& s = f.session;
    EXPECT_EQ(s.LookupTyped("SM"), Lookup::Found);
    EXPECT_EQ(s.State.CurrentIndex, 1);
    EXPECT_EQ(s.LookupTyped("SMY"), Lookup::Found);
    EXPECT_EQ(s.State.CurrentIndex, 2);
    // Back to a shorter text: the scan starts at the run again.
    EXPECT_EQ(s.LookupTyped("SA"), Lookup::Found);
    EXPECT_EQ(s.State.CurrentIndex, 0);
    EXPECT_EQ(s.LookupTyped("Q"), Lookup::NotFound);
    EXPECT_EQ(s.State.CurrentIndex, 0);
    EXPECT_EQ(s.State.LastMatch, 0);
    // Another program removes listings before the match: typing on finds
    // the listing where it now stands.
    EXPECT_EQ(s.LookupTyped("SM"), Lookup::Found);
    EXPECT_EQ(s.State.CurrentIndex, 1);
    testsupport::WriteBytes(f.path, testsupport::ListImage({"SMITH", "SMYTHE", "TAYLOR"}));
    EXPECT_TRUE(s.FollowFile(3));
    EXPECT_EQ(s.LookupTyped("SMI"), Lookup::Found);
    EXPECT_EQ(s.State.CurrentIndex, 0);
    s.Navigate(Move::Down);
    EXPECT_EQ(s.LookupTyped(""), Lookup::Emptied);
    EXPECT_EQ(s.State.CurrentIndex, 0);
    EXPECT_EQ(s.State.TopIndex, 0);
}

// The commands leave the file, the count, the index and the current listing
// as the window then shows them.
TEST(ListSession, CommandsChangeTheFileAndSayWhatToShow) {
    OpenSession f({"ADAMS", "BAKER", "CLARK", "DAVIS"});
    ListSession& s = f.session;
    s.Add(Plain("BROWN"), 3);
    EXPECT_EQ(f.FileNames(), (Names{"ADAMS", "BAKER", "BROWN", "CLARK", "DAVIS"}));
    EXPECT_EQ(s.State.ListingCount, 5);
    EXPECT_EQ(s.State.CurrentIndex, 2);
    EXPECT_EQ(s.Store.Index.last['B'], 2);
    EXPECT_EQ(s.Reposition(Plain("BROWN")), "BROWN");
    EXPECT_EQ(s.State.TopIndex, 2);

    // A renaming edit moves the listing and keeps the count.
    s.State.CurrentIndex = 0;
    EXPECT_EQ(s.ReadForEdit().values[store::Name], "ADAMS");
    EXPECT_FALSE(s.Replace(Plain("EVANS"), 3));
    EXPECT_EQ(s.State.CurrentIndex, 4);
    EXPECT_EQ(s.Reposition(Plain("EVANS")), "EVANS");
    EXPECT_EQ(s.State.TopIndex, 2); // the window ends with the last listing

    // Deleting the last listing makes the one before it current.
    EXPECT_EQ(s.ReadForDelete(), "EVANS");
    s.Delete(3);
    EXPECT_EQ(f.FileNames(), (Names{"BAKER", "BROWN", "CLARK", "DAVIS"}));
    EXPECT_EQ(s.State.CurrentIndex, 3);
    EXPECT_EQ(s.State.ListingCount, 4);
    EXPECT_TRUE(f.messages.texts.empty());
}

// Another program inserted before the listing a command read: the command
// is refused and changes nothing; the session then takes the count again.
TEST(ListSession, AListingChangedByAnotherProgramSinceItWasReadIsNotChanged) {
    OpenSession f({"ADAMS", "BAKER", "CLARK"});
    ListSession& s = f.session;
    s.State.CurrentIndex = 1;
    EXPECT_EQ(s.ReadForDelete(), "BAKER");
    f.OtherInserts("AARON");
    const std::string changed = testsupport::ReadBytes(f.path);
    try {
        s.Delete(3);
        ADD_FAILURE() << "the deletion went through";
    } catch (const shared::Error& e) {
        EXPECT_EQ(e.Kind(), shared::ErrorKind::Changed);
    }
    EXPECT_EQ(testsupport::ReadBytes(f.path), changed);
    EXPECT_TRUE(s.ResyncWithFile());
    EXPECT_EQ(s.State.ListingCount, 4);
    EXPECT_EQ(s.Store.Index.first['A'], 0);
    EXPECT_EQ(s.Store.Index.last['A'], 1);

    // A listing added meanwhile is counted by the next change.
    f.OtherInserts("ZED");
    s.Add(Plain("YOUNG"), 3);
    EXPECT_EQ(s.State.ListingCount, 6);
    EXPECT_EQ(f.FileNames(), (Names{"AARON", "ADAMS", "BAKER", "CLARK", "YOUNG", "ZED"}));
}

// Another program inserted before the card's listing while the edit dialog or
// the confirmation was open: the command acts on the listing where it now
// stands, and the window moves with it, so the listing keeps its row.
TEST(ListSession, AListingMovedByAnotherProgramKeepsItsRowThroughACommand) {
    struct Case {
        const char* what;
        bool rewrite; // else a deletion
        Names after;
        int32_t current, top;
    };
    const Case cases[] = {
        {"rewrite", true, {"AARON", "ABEL", "BAKER", "CLARK", "DAVIS", "EVANS", "FOX"}, 4, 3},
        {"delete", false, {"AARON", "ABEL", "BAKER", "CLARK", "EVANS", "FOX"}, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenSession f({"BAKER", "CLARK", "DAVIS", "EVANS", "FOX"});
        ListSession& s = f.session;
        s.State.TopIndex = 1;
        s.State.CurrentIndex = 2;
        ASSERT_EQ(s.Fill(true).marked, 1);
        ASSERT_EQ(s.Card(2).values[store::Name], "DAVIS");
        if (c.rewrite)
            ASSERT_EQ(s.ReadForEdit().values[store::Name], "DAVIS");
        else
            ASSERT_EQ(s.ReadForDelete(), "DAVIS");
        f.OtherInserts("AARON");
        f.OtherInserts("ABEL");
        if (c.rewrite)
            s.Rewrite(Plain("DAVIS", "555-0100"));
        else
            s.Delete(3);
        EXPECT_EQ(f.FileNames(), c.after);
        EXPECT_EQ(s.State.CurrentIndex, c.current);
        EXPECT_EQ(s.State.TopIndex, c.top);
        EXPECT_EQ(s.Fill(true).marked, 1);
    }
}

// The listings before the previous match went while an edit was open: typing
// on after the edit scans the letter's run from its start.
TEST(ListSession, TypingAfterAnEditOfAMovedListingFindsWhatNowStandsBeforeTheLastMatch) {
    OpenSession f({"AARON", "ABEL", "BAKER", "CLARK", "DAVIS", "EVANS"});
    ListSession& s = f.session;
    ASSERT_EQ(s.LookupTyped("E"), Lookup::Found);
    ASSERT_EQ(s.State.CurrentIndex, 5);
    ASSERT_EQ(s.Card(4).values[store::Name], "DAVIS");
    ASSERT_EQ(s.ReadForEdit().values[store::Name], "DAVIS");
    testsupport::WriteBytes(f.path, testsupport::ListImage({"BAKER", "CLARK", "DAVIS", "EVANS"}));
    s.Rewrite(Plain("DAVIS", "555-0100"));
    EXPECT_EQ(s.State.CurrentIndex, 2);
    EXPECT_EQ(s.LookupTyped("EV"), Lookup::Found);
    EXPECT_EQ(s.State.CurrentIndex, 3);
}

} // namespace
