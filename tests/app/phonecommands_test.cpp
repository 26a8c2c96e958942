// Adding, editing and deleting listings through the main window's buttons
// and the real dialogs, checked against the list file.
#include "app/listingdialog.h"
#include "app/phonebookwindow.h"
#include "app/program.h"
#include "catalogue/cataloguefile.h"
#include "gui_support/modal.h"
#include "gui_support/widgets.h"
#include "platform/filehooks.h"
#include "platform/files.h"
#include "store/listformat.h"
#include "support/filefaults.h"
#include "support/listimage.h"
#include "support/otherprogram.h"
#include "support/recordingdesktop.h"
#include "support/tempdir.h"
#include "ui/busyanimation.h"
#include "ui/busyscope.h"
#include "ui/confirmdialog.h"
#include "ui/toolkit.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::Child;

using testsupport::ReadBytes;
using testsupport::TempDir;

// A list file of the given names, in the given order, each with a phone
// number and notes of its own.
std::string ListImage(const std::vector<std::string>& names) {
    // The names go in exactly as given, and the callers here pass them in ascending order. The
    // notes carry the original name, so a listing can still be recognised after its name is
    // changed: ADAMS keeps "about ADAMS" as ZED.
    std::vector<store::ListingFields> listings;
    for (const std::string& n : names) {
        store::ListingFields f = testsupport::Listing(n, "555-0100");
        f.values[store::Notes] = "about " + n;
        listings.push_back(f);
    }
    return testsupport::ListingsImage(listings);
}

// The count comes from the length of the image alone, not from anything written in it.
int64_t CountOf(const std::string& image) {
    return store::RecordCount(static_cast<int64_t>(image.size()));
}

// Cuts the fixed-size record i out of the image and decodes it. The index i must be below
// CountOf(image): beyond the end, substr throws or returns too few bytes for a record.
std::string PlainRecord(const std::string& image, int64_t i) {
    return store::DecodeRecord(image.substr(static_cast<std::size_t>(store::RecordOffset(i)),
                                            static_cast<std::size_t>(store::RecordSize)));
}

using testsupport::NamesOf;

// Gives n different names in ascending order by counting in base 26 after the prefix. Names(25,
// "M") runs from MAA to MAY, and number 50 of Names(100, "N") is NBY, since 50 / 26 is 1 and 50 %
// 26 is 24. The first letter stays within A to Z up to n = 676.
std::vector<std::string> Names(int n, const char* prefix) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back(prefix + std::string(1, static_cast<char>('A' + i / 26)) +
                        std::string(1, static_cast<char>('A' + i % 26)));
    return names;
}

using testsupport::AnswerNextModal;

// The keys go to whichever widget has the focus, as a user's would, so the caller first has to put
// the focus where the text belongs. Text that is selected there is replaced.
void Type(const QString& text) {
    QTest::keyClicks(QApplication::focusWidget(), text);
}

// Each test works on one list file in a temporary directory. Tests that loop over cases call
// TearDown and SetUp themselves at the end of a pass, so every case gets a new window, while dir
// and the path in list stay the same for the whole test. Both functions must therefore bear being
// called repeatedly.
class PhoneCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be set on every SetUp, because TearDown replaces the desktop and with it this
        // handler.
        desktop.onMessage = [this](const std::string& t) { messages.append(ui::FromBytes(t)); };
        list = dir.File("test.qln");
        // The catalogue names the list before the list file exists; Open writes that file before
        // it creates the window.
        catalogue::WriteCatalogue(catalogue::CataloguePath(dir.Path()), {{"Test", list}});
    }
    void TearDown() override {
        // An answer that no dialog took would otherwise be given to the first dialog of the next
        // case.
        testsupport::CancelPendingAnswers();
        // The tests number the steps from 1, so 0 leaves none to fail. This comes before the
        // window is destroyed and the next case writes its files.
        testsupport::FailAtStep(0);
        // The window was created on this desktop, so it goes before the desktop is replaced.
        windows.reset();
        desktop = testsupport::RecordingDesktop();
    }

    // Opens the main window on a list of these names.
    PhoneBookWindow& Open(const std::vector<std::string>& names) {
        // The file must be complete before the window is created, as the tests expect the window
        // to come up with these listings.
        testsupport::WriteBytes(list, ListImage(names));
        windows = CreateProgramWindows(desktop, dir.Path());
        PhoneBookWindow& f = *windows;
        // The preferences are not loaded: their file's replacement would take
        // steps of the fault seam at an unknown moment.
        Child<QTimer>(&f, "Timer1")->stop();
        // The counter and the messages start from nothing once the window exists, so that the
        // tests see only what their own commands cause and not what happened at start-up.
        busyShows.shows = 0;
        Child<ui::BusyPanel>(&f, "busypanel")->installEventFilter(&busyShows);
        messages.clear();
        return f;
    }

    // Selects listing i as a click would.
    void Select(PhoneBookWindow& f, int32_t i) {
        // Making listing i both the current and the top one brings it into the visible rows
        // wherever the list stood before. The rows are refreshed before the selection, so that the
        // row to select is there.
        f.Session().State.CurrentIndex = i;
        f.Session().State.TopIndex = i;
        f.UpdateNameWindow();
        f.SelectCurrent();
    }

    // The browser shows what the file holds: count, letter index, window, card.
    void ExpectBrowserAgreesWithFile(PhoneBookWindow& f) {
        // Compares what the window shows with the bytes now on disk rather than with a value the
        // test remembers, so it holds after successful and failed commands alike. A failed ASSERT
        // here leaves only this function; the calling test goes on.
        const shared::BrowserState& s = f.Session().State;
        // A command that has returned must have taken down the busy panel and restored the cursor,
        // also when it failed.
        EXPECT_FALSE(Child<ui::BusyPanel>(&f, "busypanel")->isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Without a list file the browser has to be empty; there are no bytes to compare with.
        if (!testsupport::Exists(list)) {
            EXPECT_EQ(s.ListingCount, 0);
            EXPECT_EQ(Child<QListWidget>(&f, "ResidentList")->count(), 0);
            EXPECT_EQ(Child<QLabel>(&f, "detailsrname")->text(), QString());
            return;
        }
        const std::string image = ReadBytes(list);
        const std::vector<std::string> names = NamesOf(image);
        // Has to stop here on a mismatch, because the count bounds the subscripts into names
        // below.
        ASSERT_EQ(s.ListingCount, CountOf(image));
        // The index in memory has to equal the one stored in the file, not merely one that would
        // fit the names.
        EXPECT_TRUE(f.Session().Store.Index == store::DecodeLetterIndex(image.substr(
                                                   static_cast<std::size_t>(store::IndexOffset),
                                                   static_cast<std::size_t>(store::IndexSize))));
        // A short list fills only as many rows as it has listings; a long one fills the visible
        // rows and no more.
        ASSERT_EQ(Child<QListWidget>(&f, "ResidentList")->count(),
                  std::min<int>(s.VisibleRows, s.ListingCount));
        // Row r stands for listing TopIndex + r, so this also catches rows that were left
        // unscrolled after TopIndex changed.
        for (int r = 0; r < Child<QListWidget>(&f, "ResidentList")->count(); ++r)
            EXPECT_EQ(ui::ToBytes(Child<QListWidget>(&f, "ResidentList")->item(r)->text()),
                      names[static_cast<std::size_t>(s.TopIndex + r)]);
        if (s.ListingCount > 0) {
            // Both bounds are checked before CurrentIndex is used as a subscript.
            ASSERT_GE(s.CurrentIndex, 0);
            ASSERT_LT(s.CurrentIndex, s.ListingCount);
            EXPECT_EQ(ui::ToBytes(Child<QLabel>(&f, "detailsrname")->text()),
                      names[static_cast<std::size_t>(s.CurrentIndex)]);
        } else {
            // With no listings left, the card must not go on showing the last one.
            EXPECT_EQ(Child<QLabel>(&f, "detailsrname")->text(), QString());
        }
    }

    // Counts how often the busy panel is shown.
    struct ShowCounter : QObject {
        int shows = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Show)
                ++shows;
            // Returning false passes the event on, so watching does not change how the panel
            // behaves.
            return false;
        }
    } busyShows;

    // Outlives every window of the test and is not renewed by SetUp, so files written by one case
    // are still there in the next until they are overwritten.
    TempDir dir;
    testsupport::RecordingDesktop desktop;
    // Null until Open creates the window; a reference returned by Open is valid only until the
    // next TearDown.
    std::unique_ptr<PhoneBookWindow> windows;
    std::string list;
    // The texts shown to the user since Open, in order. An empty list means that the command
    // reported nothing.
    QStringList messages;
};

// Goes through the whole path of an add with real keys and clicks: prefix in the name edit, Add
// button, dialog, file, and back to the browser.
TEST_F(PhoneCommandsTest, AddPutsTheListingAtItsPlaceAndSelectsIt) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        QString typed; // in the name edit before Add
        QString name;  // typed over it in the dialog
        // The positions expected after the add, counted from 0; current is also the number of the
        // new record in the file.
        int32_t current, top;
    };
    // MAA to MAY: more names than the 18 rows shown. ZED becomes number 25 of 26 and the window
    // scrolls to 26 - 18 = 8, while AARON sorts before MAA and leaves the top at 0.
    const std::vector<std::string> many = Names(25, "M");
    const Case cases[] = {
        {"first listing of a blank list", {}, "", "JOHN SMITH", 0, 0},
        {"typed prefix", {"ADAMS", "TAYLOR"}, "SMI", "SMITH", 1, 0},
        {"equal name goes before", {"ADAMS", "SMITH", "TAYLOR"}, "", "SMITH", 1, 0},
        {"after all others in a long list", many, "", "ZED", 25, 26 - 18},
        {"first of a long list", many, "", "AARON", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhoneBookWindow& f = Open(c.names);
        QTest::keyClicks(Child<QLineEdit>(&f, "ResidentName"), c.typed);
        // The answer is queued before the click, because the click does not return until the
        // dialog is closed. The captures by reference hold for the same reason.
        AnswerNextModal([&](QDialog* d) {
            auto* add = qobject_cast<AddListingDialog*>(d);
            ASSERT_NE(add, nullptr);
            EXPECT_EQ(Child<QLineEdit>(add, "rname")->text(), c.typed);
            // The prefix must be selected, so that typing replaces it: SMI followed by typing
            // SMITH gives SMITH and not SMISMITH.
            EXPECT_EQ(Child<QLineEdit>(add, "rname")->selectedText(), c.typed);
            EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(add, "rname"));
            Type(c.name);
            Child<QLineEdit>(add, "rphone")->setFocus();
            Type(QStringLiteral("555-0199"));
            Child<LimitedMemo>(add, "raddress")->setFocus();
            Type(QStringLiteral("1 High St"));
            // A line break made by the Return key is stored as a carriage return and a line feed,
            // but the card shows it as a single line feed; both forms are checked below.
            QTest::keyClick(Child<LimitedMemo>(add, "raddress"), Qt::Key_Return);
            Type(QStringLiteral("Springfield"));
            QTest::mouseClick(Child<QPushButton>(add, "savebtn"), Qt::LeftButton);
        });
        QTest::mouseClick(Child<QToolButton>(&f, "addbtn"), Qt::LeftButton);

        const std::string image = ReadBytes(f.Session().ListFile());
        // Stops the test if nothing was added, as the record read next might then lie beyond the
        // end of the file.
        ASSERT_EQ(CountOf(image), static_cast<int64_t>(c.names.size()) + 1);
        const std::string r = PlainRecord(image, c.current);
        EXPECT_EQ(store::FieldOf(r, store::Name), ui::ToBytes(c.name));
        EXPECT_EQ(store::FieldOf(r, store::Phone), "555-0199");
        EXPECT_EQ(store::FieldOf(r, store::Address), "1 High St\r\nSpringfield");
        // The marker byte is 1 after an add; the edit tests expect 2. The cast makes the
        // comparison one of numbers, not characters.
        EXPECT_EQ(static_cast<uint8_t>(r[store::MarkerOffset]), 1);
        EXPECT_EQ(f.Session().State.CurrentIndex, c.current);
        EXPECT_EQ(f.Session().State.TopIndex, c.top);
        // The row counts from the top of the window: for ZED it is 25 - 8 = 17, the last of the 18
        // rows.
        EXPECT_EQ(Child<QListWidget>(&f, "ResidentList")->currentRow(), c.current - c.top);
        EXPECT_EQ(Child<QLineEdit>(&f, "ResidentName")->text(), c.name);
        // The new name stays selected, so the next letter the user types starts a new search
        // instead of being appended.
        EXPECT_EQ(Child<QLineEdit>(&f, "ResidentName")->selectedText(), c.name);
        EXPECT_EQ(Child<QLabel>(&f, "detailsraddress")->text(),
                  QStringLiteral("1 High St\nSpringfield"));
        EXPECT_TRUE(Child<QLabel>(&f, "currentlist")
                        ->toolTip()
                        .endsWith(QStringLiteral(": %1 Listings").arg(c.names.size() + 1)));
        EXPECT_EQ(f.focusWidget(), Child<QLineEdit>(&f, "ResidentName"));
        // Adding shows the busy panel exactly once, not once for writing and again for indexing.
        EXPECT_EQ(busyShows.shows, 1);
        ExpectBrowserAgreesWithFile(f);
        EXPECT_TRUE(messages.isEmpty());
        // Closes this window and starts the next case with a new catalogue, desktop and message
        // list.
        TearDown();
        SetUp();
    }
}

TEST_F(PhoneCommandsTest, CancelOrNoChangesNothing) {
    struct Case {
        const char* what;
        // The commands are called directly as member functions, so the three cases can share one
        // loop; the buttons are clicked in other tests.
        void (PhoneBookWindow::*command)();
        std::function<void(QDialog*)> answer;
    };
    const Case cases[] = {
        {"add, Cancel", &PhoneBookWindow::addbtnClick,
         [](QDialog*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"edit, Cancel", &PhoneBookWindow::editbtnClick,
         [](QDialog* d) {
             auto* e = qobject_cast<EditListingDialog*>(d);
             // The name is changed first, so that Cancel has something to throw away.
             Child<QLineEdit>(e, "rname")->setText(QStringLiteral("CHANGED"));
             Child<QPushButton>(e, "cancelbtn")->click();
         }},
        {"delete, No", &PhoneBookWindow::deletebtnClick,
         [](QDialog*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The middle listing is selected, so that a listing wrongly added or removed on either
        // side would show up.
        PhoneBookWindow& f = Open({"ADAMS", "BAKER", "CLARK"});
        Select(f, 1);
        const std::string before = ReadBytes(list);
        AnswerNextModal(c.answer);
        (f.*c.command)();
        EXPECT_TRUE(ReadBytes(list) == before) << "the list file changed";
        EXPECT_EQ(f.Session().State.CurrentIndex, 1);
        // The busy panel belongs to the work on the file, so a command given up in its dialog must
        // not show it.
        EXPECT_EQ(busyShows.shows, 0);
        EXPECT_EQ(f.focusWidget(), Child<QLineEdit>(&f, "ResidentName"));
        ExpectBrowserAgreesWithFile(f);
        EXPECT_TRUE(messages.isEmpty());
        TearDown();
        SetUp();
    }
}

TEST_F(PhoneCommandsTest, TheBusyPanelIsADarkBlueSunkenPanelWithItsMessageOnTop) {
    PhoneBookWindow& f = Open({"ADAMS"});
    EXPECT_FALSE(Child<ui::BusyPanel>(&f, "busypanel")->isVisible());
    EXPECT_EQ(Child<ui::BusyPanel>(&f, "busypanel")->geometry(), QRect(147, 120, 255, 83));
    EXPECT_EQ(Child<ui::BusyPanel>(&f, "busypanel")->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(Child<ui::BusyPanel>(&f, "busypanel")->palette().color(QPalette::Window),
              QColor(0, 64, 128));
    EXPECT_EQ(Child<QLabel>(&f, "busymessage")->text(), QStringLiteral("Busy"));
    // With 4 pixels on either side, the width of 247 fills the panel's 255.
    EXPECT_EQ(Child<QLabel>(&f, "busymessage")->geometry(), QRect(4, 4, 247, 20)); // across the top
    EXPECT_EQ(Child<QLabel>(&f, "busymessage")->font().pixelSize(), 13);
    // Masking leaves out the vertical flags, so only the horizontal centring is checked.
    EXPECT_EQ(Child<QLabel>(&f, "busymessage")->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(Child<QLabel>(&f, "busymessage")->palette().color(QPalette::WindowText),
              QColor(Qt::white));
    const QRect animation = Child<ui::BusyAnimation>(&f, "busyanimate")->geometry();
    EXPECT_EQ(animation.size(), QSize(48, 50));
    // QRect::bottom() is top + height - 1, here 4 + 20 - 1 = 23, so the animation may start at 23
    // or lower. Its own lower edge must stay inside the panel's frame.
    EXPECT_GE(animation.top(), Child<QLabel>(&f, "busymessage")->geometry().bottom());
    EXPECT_LE(animation.bottom(), Child<ui::BusyPanel>(&f, "busypanel")->contentsRect().bottom());
}

TEST_F(PhoneCommandsTest, EditOrDeleteWithoutAListingSaysSo) {
    // No answer is queued, because on an empty list neither command may get as far as opening a
    // dialog.
    PhoneBookWindow& f = Open({});
    f.editbtnClick();
    f.deletebtnClick();
    // Comparing the whole list checks the order of the messages and that no others came with them.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("No listing to edit!"),
                                     QStringLiteral("No listing to delete!")}));
    EXPECT_EQ(f.focusWidget(), Child<QLineEdit>(&f, "ResidentName"));
    EXPECT_TRUE(ReadBytes(list) == ListImage({})) << "the list file changed";
}

TEST_F(PhoneCommandsTest, EditWithTheSameNameRewritesInPlace) {
    PhoneBookWindow& f = Open({"ADAMS", "BAKER", "CLARK"});
    Select(f, 1);
    // The full bytes are kept, so that the parts outside the edited record can be compared as
    // well.
    const std::string before = ReadBytes(list);
    AnswerNextModal([](QDialog* d) {
        auto* e = qobject_cast<EditListingDialog*>(d);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(Child<QLineEdit>(e, "rname")->text(), QStringLiteral("BAKER"));
        EXPECT_EQ(Child<QLineEdit>(e, "rphone")->text(), QStringLiteral("555-0100"));
        EXPECT_EQ(Child<LimitedMemo>(e, "rnotes")->toPlainText(), QStringLiteral("about BAKER"));
        Child<QLineEdit>(e, "rphone")->setText(QStringLiteral("555-0142"));
        Child<QPushButton>(e, "savebtn")->click();
    });
    f.editbtnClick();

    const std::string after = ReadBytes(list);
    // Equal sizes are needed before the two files can be compared piece by piece at the same
    // offsets.
    ASSERT_EQ(after.size(), before.size());
    // Record 1 is cut out, and what lies before and after it must match byte for byte. That
    // includes the letter index, which an edit with an unchanged name has no reason to rewrite.
    const auto at = static_cast<std::size_t>(store::RecordOffset(1));
    const auto size = static_cast<std::size_t>(store::RecordSize);
    EXPECT_TRUE(after.substr(0, at) == before.substr(0, at)) << "bytes before the record changed";
    EXPECT_TRUE(after.substr(at + size) == before.substr(at + size))
        << "bytes after the record changed";
    const std::string r = PlainRecord(after, 1);
    EXPECT_EQ(store::FieldOf(r, store::Phone), "555-0142");
    // An edit leaves 2 in the marker byte, where an add leaves 1.
    EXPECT_EQ(static_cast<uint8_t>(r[store::MarkerOffset]), 2);
    EXPECT_EQ(f.Session().State.CurrentIndex, 1);
    // Rewriting a single record in place moves and indexes nothing, so the busy panel stays
    // hidden.
    EXPECT_EQ(busyShows.shows, 0);
    EXPECT_EQ(Child<QLabel>(&f, "detailsrphone")->text(), QStringLiteral("555-0142"));
    ExpectBrowserAgreesWithFile(f);
}

TEST_F(PhoneCommandsTest, EditOfTheNameMovesTheListing) {
    PhoneBookWindow& f = Open({"ADAMS", "BAKER", "CLARK"});
    Select(f, 0);
    AnswerNextModal([](QDialog* d) {
        auto* e = qobject_cast<EditListingDialog*>(d);
        Child<QLineEdit>(e, "rname")->setFocus();
        Child<QLineEdit>(e, "rname")->selectAll();
        // Typed in lower case on purpose: the file and the name edit are both expected to hold
        // ZED.
        Type(QStringLiteral("zed"));
        Child<QPushButton>(e, "savebtn")->click();
    });
    f.editbtnClick();

    const std::string image = ReadBytes(list);
    // ADAMS leaves place 0, so BAKER and CLARK move up to 0 and 1 and the renamed listing ends at
    // 2. No second copy may remain under the old name.
    EXPECT_EQ(NamesOf(image), (std::vector<std::string>{"BAKER", "CLARK", "ZED"}));
    const std::string r = PlainRecord(image, 2);
    // The notes were not touched in the dialog, so they prove that this is the old listing moved
    // and not a new one.
    EXPECT_EQ(store::FieldOf(r, store::Notes), "about ADAMS");
    EXPECT_EQ(static_cast<uint8_t>(r[store::MarkerOffset]), 2);
    EXPECT_EQ(f.Session().State.CurrentIndex, 2);
    EXPECT_EQ(f.Session().State.TopIndex, 0);
    EXPECT_EQ(Child<QLineEdit>(&f, "ResidentName")->text(), QStringLiteral("ZED"));
    // The index holds the position of the first listing for a letter, and -1 where there is none.
    // After the move, Z points to 2, and A, which only ADAMS used, is empty again.
    EXPECT_EQ(f.Session().Store.Index.first['Z'], 2);
    EXPECT_EQ(f.Session().Store.Index.first['A'], -1);
    // A changed name means moving and indexing, so here the panel does appear, unlike in an edit
    // that keeps the name.
    EXPECT_EQ(busyShows.shows, 1);
    ExpectBrowserAgreesWithFile(f);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PhoneCommandsTest, DeleteAsksAndSelectsTheListingBefore) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        int32_t selected;
        std::vector<std::string> left;
        // The selection keeps its number, so after a middle listing is deleted the card shows the
        // one that moved up: deleting 1 leaves TAYLOR at 1. Only when the last is deleted does it
        // step back, from 2 to 1. An empty list leaves it at 0.
        int32_t current;
    };
    const Case cases[] = {
        {"the last", {"ADAMS", "JOHN SMITH", "TAYLOR"}, 2, {"ADAMS", "JOHN SMITH"}, 1},
        {"a middle one", {"ADAMS", "JOHN SMITH", "TAYLOR"}, 1, {"ADAMS", "TAYLOR"}, 1},
        {"the only", {"JOHN SMITH"}, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhoneBookWindow& f = Open(c.names);
        Select(f, c.selected);
        const std::string name = c.names[static_cast<std::size_t>(c.selected)];
        AnswerNextModal([&](QDialog* d) {
            auto* y = qobject_cast<ConfirmDialog*>(d);
            ASSERT_NE(y, nullptr);
            EXPECT_EQ(Child<QLabel>(y, "yesnomessage")->text(),
                      QString::fromStdString("Delete: " + name + "?"));
            // Return alone has to confirm, without the test choosing a button; the cancelling test
            // above shows that Escape means No.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        f.deletebtnClick();

        // For the only listing, this expects an empty list in a file that still exists, not a
        // missing file.
        EXPECT_EQ(NamesOf(ReadBytes(list)), c.left);
        EXPECT_EQ(f.Session().State.ListingCount, static_cast<int32_t>(c.left.size()));
        EXPECT_EQ(f.Session().State.CurrentIndex, c.current);
        EXPECT_TRUE(Child<QLabel>(&f, "currentlist")
                        ->toolTip()
                        .endsWith(QStringLiteral(": %1 Listings").arg(c.left.size())));
        EXPECT_EQ(busyShows.shows, 1);
        ExpectBrowserAgreesWithFile(f);
        EXPECT_TRUE(messages.isEmpty());
        TearDown();
        SetUp();
    }
}

// A change that fails leaves the file as it was and the browser in line with
// it. Besides a read-only or a vanished list file, every single step of the
// file replacement is made to fail in turn.
TEST_F(PhoneCommandsTest, FailuresLeaveTheFileAndTheBrowserAsTheyWere) {
    // The values serve as subscripts into messageOf, so the two must stay in the same order.
    enum Command { Add, EditInPlace, EditRename, Delete };
    enum Fault { ReadOnly, Removed, FailingStep };
    const char* messageOf[] = {"Error adding listing!", "Error editing listing!",
                               "Error editing listing!", "Error deleting listing!"};
    // Long enough to scroll, so a failure that resets the top of the window does not go unnoticed.
    const std::vector<std::string> names = Names(25, "M");

    // Runs one command on a fresh window; inject runs with the dialog open.
    int stepsTaken = 0;
    // The fault is set while the dialog is open, so it hits the command's own change to the file
    // and neither the writing of the test list nor the opening of the window.
    auto run = [&](Command command, const std::function<void()>& inject) -> PhoneBookWindow& {
        PhoneBookWindow& f = Open(names);
        Select(f, 20);
        AnswerNextModal([&](QDialog* d) {
            // The add and edit dialogs both pass this cast; a delete asks through another dialog
            // and takes the other branch.
            if (auto* g = qobject_cast<ListingDialog*>(d)) {
                // AAA NEW sorts before all the M names, so the change would move the listing from
                // the far end to the front, and a browser left half updated would be easy to tell.
                // EditInPlace keeps its name and changes only the notes.
                if (command == Add || command == EditRename)
                    Child<QLineEdit>(g, "rname")->setText(QStringLiteral("AAA NEW"));
                Child<LimitedMemo>(g, "rnotes")->setPlainText(QStringLiteral("changed"));
                inject();
                Child<QPushButton>(g, "savebtn")->click();
            } else {
                inject();
                Child<QPushButton>(d, "yesbtn")->click();
            }
        });
        if (command == Add)
            f.addbtnClick();
        else if (command == Delete)
            f.deletebtnClick();
        else
            f.editbtnClick();
        // The count is taken before the fault is switched off; after that, the checks can read the
        // files undisturbed.
        stepsTaken = testsupport::StepsTaken();
        testsupport::FailAtStep(0);
        return f;
    };

    for (Command command : {Add, EditInPlace, EditRename, Delete}) {
        // The steps a successful run takes.
        run(command, [] { testsupport::FailAtStep(1 << 30); });
        // The trial run set its fault at a step it never reaches, so the count is that of a
        // complete change. It is measured for each command, as they need not take the same number
        // of steps.
        const int steps = stepsTaken;
        // If the trial run had failed, its count would be too small and later steps would go
        // untested.
        ASSERT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
        TearDown();
        SetUp();

        // The first two faults do not use the step number. With three steps, for example, the list
        // holds five faults: these two and one for each of the steps 1 to 3.
        std::vector<std::pair<Fault, int>> faults = {{ReadOnly, 0}, {Removed, 0}};
        for (int k = 1; k <= steps; ++k)
            faults.push_back({FailingStep, k});
        for (auto [fault, step] : faults) {
            SCOPED_TRACE(testing::Message()
                         << "command " << command << ", fault " << fault << ", step " << step);
            // The same bytes that Open writes inside run, so the file can be compared after the
            // failure.
            const std::string image = ListImage(names);
            shared::BrowserState before;
            QString hint;
            PhoneBookWindow& f = run(command, [&] {
                // The state is read here because run creates the window itself: only now has the
                // listing been selected, while the command has not yet changed anything. The
                // window is reached through windows because f is not bound until run returns.
                before = windows->Session().State;
                hint = Child<QLabel>(windows.get(), "currentlist")->toolTip();
                if (fault == ReadOnly)
                    ::chmod(list.c_str(), 0444);
                else if (fault == Removed)
                    platform::DeleteFile(list);
                else
                    testsupport::FailAtStep(step);
            });

            // The command's message, then the reason on a paragraph of its own.
            ASSERT_EQ(messages.size(), 1);
            const QString prefix = QString::fromLatin1(messageOf[command]) + "\n\n";
            // The size check demands that a reason follows the prefix; which one depends on the
            // fault.
            EXPECT_TRUE(messages[0].startsWith(prefix) && messages[0].size() > prefix.size())
                << messages[0].toStdString();
            // The command must not create the vanished file anew. Here the browser does change: it
            // is expected to be empty, which the common check below verifies.
            if (fault == Removed) {
                EXPECT_FALSE(testsupport::Exists(list));
            } else {
                EXPECT_TRUE(ReadBytes(list) == image) << "the list file changed";
                EXPECT_EQ(f.Session().State.ListingCount, before.ListingCount);
                EXPECT_EQ(f.Session().State.CurrentIndex, before.CurrentIndex);
                EXPECT_EQ(f.Session().State.TopIndex, before.TopIndex);
                EXPECT_EQ(Child<QLabel>(&f, "currentlist")->toolTip(), hint);
            }
            for (const std::string& e : dir.Entries()) // no scratch copy is left behind
                EXPECT_TRUE(e == "ListDefs.dat" || e == "Pref.dat" || e == "test.qln") << e;
            // For a failed step this shows that the letter index in memory was not changed ahead
            // of the file.
            ExpectBrowserAgreesWithFile(f);
            ::chmod(list.c_str(), 0644);
            // The list was made writable again just before this, since the next case writes to the
            // same path.
            TearDown();
            SetUp();
        }
    }
}

// Another program (qln, a second user) adds a listing after the window read
// the list: each command of the window then takes the count and the letter
// index from the file it changed, so typing finds the other program's
// listing too.
TEST_F(PhoneCommandsTest, AChangeByAnotherProgramMeanwhileIsKept) {
    // The values also select the row of expected below.
    enum Command { Add, EditRename, Delete };
    for (Command command : {Add, EditRename, Delete}) {
        SCOPED_TRACE(command);
        PhoneBookWindow& f = Open({"ADAMS", "BAKER", "TAYLOR"});
        Select(f, 1);
        // The window has already read three listings, so its count and index know nothing of ZED
        // when the command starts.
        testsupport::OtherProgram(list).Insert("ZED");
        // One answer serves all three commands: add and edit enter CLARK, a delete is confirmed.
        AnswerNextModal([](QDialog* d) {
            if (qobject_cast<ListingDialog*>(d)) {
                Child<QLineEdit>(d, "rname")->setText(QStringLiteral("CLARK"));
                Child<QPushButton>(d, "savebtn")->click();
            } else {
                Child<QPushButton>(d, "yesbtn")->click();
            }
        });
        if (command == Add)
            f.addbtnClick();
        else if (command == EditRename)
            f.editbtnClick();
        else
            f.deletebtnClick();
        // Starting from ADAMS, BAKER, TAYLOR and the other program's ZED: CLARK is added, BAKER
        // becomes CLARK, or BAKER is deleted. ZED has to be in each result.
        const std::vector<std::vector<std::string>> expected = {
            {"ADAMS", "BAKER", "CLARK", "TAYLOR", "ZED"},
            {"ADAMS", "CLARK", "TAYLOR", "ZED"},
            {"ADAMS", "TAYLOR", "ZED"}};
        EXPECT_EQ(NamesOf(ReadBytes(list)), expected[command]);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
        ExpectBrowserAgreesWithFile(f);
        // The edit is cleared so that Z is the first letter typed. The index read at start-up had
        // no listing under Z, so finding ZED shows that the new index is in use.
        Child<QLineEdit>(&f, "ResidentName")->clear();
        QTest::keyClicks(Child<QLineEdit>(&f, "ResidentName"), QStringLiteral("Z"));
        EXPECT_EQ(Child<QLabel>(&f, "detailsrname")->text(), QStringLiteral("ZED"));
        TearDown();
        SetUp();
    }
}

// Another program changes the list while the card shows a listing: each
// command acts on the listing the card shows, wherever it now stands, asks
// about it by its name, and leaves every other listing as it is. A listing
// the other program removed is not changed, and the command says why.
TEST_F(PhoneCommandsTest, CommandsActOnTheListingTheCardShows) {
    // The other program's store exists only during this call, so it is gone again before the
    // window's command runs.
    auto otherProgram = [&](const std::function<void(store::ListingStore&)>& change) {
        testsupport::OtherProgram other(list);
        change(other.store);
    };
    auto insertElsewhere = [&](const std::string& name, const std::string& phone) {
        testsupport::OtherProgram(list).Insert(name, phone);
    };
    // Phone numbers tell listings of the same name apart, which NamesOf cannot do.
    auto phones = [&] {
        std::vector<std::string> out;
        const std::string image = ReadBytes(list);
        for (int64_t i = 0; i < CountOf(image); ++i)
            out.push_back(store::FieldOf(PlainRecord(image, i), store::Phone));
        return out;
    };
    QString question;
    // Queues one Yes and keeps the question that was asked. It must be called before each delete,
    // as the command does not return while its dialog is open.
    auto answerYes = [&] {
        AnswerNextModal([&](QDialog* d) {
            question = Child<QLabel>(d, "yesnomessage")->text();
            Child<QPushButton>(d, "yesbtn")->click();
        });
    };

    {
        SCOPED_TRACE("a listing inserted before the card's");
        // The card shows number 50, NBY. Putting A in front moves it to 51, and number 50 is then
        // NBX, which a delete by the old number would have removed.
        PhoneBookWindow& f = Open(Names(100, "N"));
        Select(f, 50);
        const std::string shown = NamesOf(ReadBytes(list))[50];
        insertElsewhere("A", "");
        answerYes();
        f.deletebtnClick();
        EXPECT_EQ(question, QString::fromStdString("Delete: " + shown + "?"));
        // Number 50 is taken out before A is put in front; in the other order it would be number
        // 51.
        std::vector<std::string> left = Names(100, "N");
        left.erase(left.begin() + 50);
        left.insert(left.begin(), "A");
        EXPECT_EQ(NamesOf(ReadBytes(list)), left);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
        ExpectBrowserAgreesWithFile(f);
        TearDown();
        SetUp();
    }
    {
        SCOPED_TRACE("an equal name inserted before the card's listing");
        testsupport::WriteBytes(
            list, testsupport::ListingsImage({testsupport::Listing("ADAMS", "000-0000"),
                                              testsupport::Listing("SMITH", "111-1111")}));
        // Open is not used, as it gives every listing the same phone number, so its steps of
        // stopping the timer and clearing the messages are repeated here.
        PhoneBookWindow& f = *(windows = CreateProgramWindows(desktop, dir.Path()));
        Child<QTimer>(&f, "Timer1")->stop();
        messages.clear();
        Select(f, 1);
        // An equal name goes in before the existing one: the new SMITH takes place 1 and the
        // card's moves to 2. Name and old number together would now lead to the wrong listing.
        insertElsewhere("SMITH", "222-2222");
        // The edit opens on the card's listing and changes it alone.
        AnswerNextModal([](QDialog* d) {
            EXPECT_EQ(Child<QLineEdit>(d, "rphone")->text(), QStringLiteral("111-1111"));
            Child<QLineEdit>(d, "rphone")->setText(QStringLiteral("333-3333"));
            Child<QPushButton>(d, "savebtn")->click();
        });
        f.editbtnClick();
        // The edited listing stays behind its namesake, and 222-2222 is untouched.
        EXPECT_EQ(phones(), (std::vector<std::string>{"000-0000", "222-2222", "333-3333"}));
        EXPECT_EQ(Child<QLabel>(&f, "detailsrphone")->text(), QStringLiteral("333-3333"));
        // Now three listings are called SMITH, and the card's, 333-3333, stands last at place 3.
        // The delete must remove that one, although the question can only give the name.
        insertElsewhere("SMITH", "444-4444");
        answerYes();
        f.deletebtnClick();
        EXPECT_EQ(question, QStringLiteral("Delete: SMITH?"));
        EXPECT_EQ(phones(), (std::vector<std::string>{"000-0000", "444-4444", "222-2222"}));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
        ExpectBrowserAgreesWithFile(f);

        // The card's listing removed meanwhile: no question, no dialog, no
        // change.
        Select(f, 2);
        // The other program removes 222-2222, the listing just selected. No answer is queued for
        // the delete that follows, since it must stop before asking.
        otherProgram([](store::ListingStore& s) { s.DeleteListing(2); });
        f.deletebtnClick();
        Select(f, 1);
        // Removes 444-4444 in the same way, leaving only ADAMS for the edit to find.
        otherProgram([](store::ListingStore& s) { s.DeleteListing(1); });
        // Taken after the other program's change, so the comparison covers the edit command alone.
        const std::string image = ReadBytes(list);
        f.editbtnClick();
        EXPECT_EQ(ReadBytes(list), image);
        EXPECT_EQ(phones(), (std::vector<std::string>{"000-0000"}));
        EXPECT_EQ(messages,
                  (QStringList{QStringLiteral("Error deleting listing!\n\nThe listing was changed "
                                              "or removed by another program."),
                               QStringLiteral("Error editing listing!\n\nThe listing was changed "
                                              "or removed by another program.")}));
        ExpectBrowserAgreesWithFile(f);
    }
}

// Another program holds the list's lock: the command waits for it without
// stopping the window (a timer of the window runs meanwhile), the busy panel
// says why it waits, and a wait that ends without the lock says so after the
// command's message.
TEST_F(PhoneCommandsTest, AWaitForAnotherProgramsLockKeepsTheWindowGoing) {
    // The previous waiting time is kept and set back at the end, because the setting is not tied
    // to this test's window.
    const auto wait = platform::filehooks::SetLockWait(std::chrono::milliseconds(1500));
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "released while waiting" : "never released");
        PhoneBookWindow& f = Open({"ADAMS", "TAYLOR"});
        // A flock lock belongs to the open file, not to the process, so a descriptor opened
        // separately here stands in the way of the window's own as another program's would.
        const int fd = ::open(list.c_str(), O_RDWR);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        QString shownWhileWaiting;
        // Fires well inside the 1500 milliseconds of waiting, and after the dialog has had time to
        // be answered. If the waiting command blocked the event loop, the timer would not run in
        // time and the text would not be seen.
        QTimer::singleShot(300, &f, [&] {
            shownWhileWaiting = Child<QLabel>(&f, "busymessage")->text();
            if (released)
                ::flock(fd, LOCK_UN);
        });
        AnswerNextModal([](QDialog* d) {
            Child<QLineEdit>(d, "rname")->setText(QStringLiteral("MILLER"));
            Child<QPushButton>(d, "savebtn")->click();
        });
        // Returns only when the lock has been obtained or the waiting time has run out.
        f.addbtnClick();
        ::close(fd);
        // The text stays empty if the timer did not run during the command, so this checks both
        // the message and that the window kept going.
        EXPECT_EQ(shownWhileWaiting, QStringLiteral("Another program is changing the list..."));
        if (released) {
            EXPECT_EQ(NamesOf(ReadBytes(list)),
                      (std::vector<std::string>{"ADAMS", "MILLER", "TAYLOR"}));
            EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
        } else {
            // Giving up the wait must leave the list as it was, without MILLER.
            EXPECT_EQ(NamesOf(ReadBytes(list)), (std::vector<std::string>{"ADAMS", "TAYLOR"}));
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].startsWith(
                QStringLiteral("Error adding listing!\n\nCannot change file")));
            // The message counts whole seconds, so 1500 milliseconds read as 1.
            EXPECT_TRUE(messages[0].endsWith(
                QStringLiteral("another program is changing it (waited 1 seconds)")))
                << messages[0].toStdString();
        }
        // The waiting text was only temporary: the command's own text is back on the panel in both
        // cases.
        EXPECT_EQ(Child<QLabel>(&f, "busymessage")->text(),
                  QStringLiteral("Adding and Indexing..."));
        ExpectBrowserAgreesWithFile(f);
        TearDown();
        SetUp();
    }
    platform::filehooks::SetLockWait(wait);
}

// While a command works on the list with the busy panel up, it lets the
// pending window messages run once; no click, key, shortcut, popup, list
// switch or close box reaches the window then, so no other command can
// change the list under it.
TEST_F(PhoneCommandsTest, NothingReachesTheWindowWhileTheBusyPanelShows) {
    using Intrusion = std::function<void(PhoneBookWindow&)>;
    // Takes a function that finds the widget, not the widget itself, since the table is built
    // before there is a window and each case creates its own.
    auto click = [](QWidget* (*of)(PhoneBookWindow&)) -> Intrusion {
        return [of](PhoneBookWindow& f) { QTest::mouseClick(of(f), Qt::LeftButton); };
    };
    // Keys are sent to the name edit, where the browser's typing takes place; the shortcuts start
    // from there too.
    auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) -> Intrusion {
        return [k, mods](PhoneBookWindow& f) {
            QTest::keyClick(Child<QLineEdit>(&f, "ResidentName"), k, mods);
        };
    };
    const std::pair<const char*, Intrusion> intrusions[] = {
        {"Add",
         click([](PhoneBookWindow& f) -> QWidget* { return Child<QToolButton>(&f, "addbtn"); })},
        {"Edit",
         click([](PhoneBookWindow& f) -> QWidget* { return Child<QToolButton>(&f, "editbtn"); })},
        {"Delete",
         click([](PhoneBookWindow& f) -> QWidget* { return Child<QToolButton>(&f, "deletebtn"); })},
        {"Options",
         click([](PhoneBookWindow& f) -> QWidget* { return Child<QToolButton>(&f, "filebtn"); })},
        {"Search",
         click([](PhoneBookWindow& f) -> QWidget* { return Child<QToolButton>(&f, "searchbtn"); })},
        {"Support",
         click([](PhoneBookWindow& f) -> QWidget* { return Child<QToolButton>(&f, "helpbtn"); })},
        {"Change List", click([](PhoneBookWindow& f) -> QWidget* {
             return Child<QToolButton>(&f, "citylistbtn");
         })},
        {"Alt+D", key(Qt::Key_D, Qt::AltModifier)},
        {"Ctrl+2", key(Qt::Key_2, Qt::ControlModifier)},
        {"a typed letter", key(Qt::Key_T)},
        {"Page Down", key(Qt::Key_PageDown)},
        {"a click in the name list",
         [](PhoneBookWindow& f) {
             // Item views receive the mouse on their viewport, so the click and the wheel below
             // are sent there and not to the list widget.
             QTest::mouseClick(Child<QListWidget>(&f, "ResidentList")->viewport(), Qt::LeftButton,
                               {}, QPoint(10, 5));
         }},
        {"the wheel",
         [](PhoneBookWindow& f) {
             // An angle of -120 is one notch of an ordinary mouse wheel, turned to scroll down.
             QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(Child<QListWidget>(&f, "ResidentList")->viewport(), &wheel);
         }},
        {"the close box",
         [](PhoneBookWindow& f) {
             // As the window system closes it: a spontaneous close event.
             f.windowHandle()->close();
         }},
    };
    // Both commands show the busy panel, which the test needs in order to know when to intrude.
    enum Command { Add, EditRename };
    for (Command command : {Add, EditRename}) {
        for (const auto& [what, intrude] : intrusions) {
            SCOPED_TRACE(testing::Message() << (command == Add ? "add, " : "edit, ") << what);
            // A second list for Ctrl+2 to switch to.
            testsupport::WriteBytes(dir.File("other.qln"), ListImage({"OTHER"}));
            // SetUp wrote a catalogue with a single list, so the second one is entered for each
            // case, before Open creates the window.
            catalogue::WriteCatalogue(catalogue::CataloguePath(dir.Path()),
                                      {{"Test", list}, {"Other", dir.File("other.qln")}});
            PhoneBookWindow& f = Open({"ADAMS", "BAKER", "TAYLOR"});
            // The window has to be really on the screen here: the close box needs its window
            // handle, and the popups and the panel count as visible only inside a visible window.
            f.show();
            Select(f, 0);
            const shared::BrowserState before = f.Session().State;
            // These record that the intrusion was really tried, and in the right state. Otherwise
            // the test could pass because nothing had happened.
            bool intruded = false, busy = false, dialogOpened = false;
            // Input that reaches any part of the window while it is busy.
            struct InputSeen : QObject {
                // True only while the intrusion runs, so the command's own input and the closing
                // of its dialog are not counted.
                bool watching = false;
                std::vector<int> seen;
                bool eventFilter(QObject*, QEvent* e) override {
                    switch (e->type()) {
                    case QEvent::MouseButtonPress:
                    case QEvent::MouseButtonRelease:
                    case QEvent::Wheel:
                    case QEvent::KeyPress:
                    case QEvent::Shortcut:
                    case QEvent::Close:
                        if (watching)
                            seen.push_back(e->type());
                        break;
                    default:
                        break;
                    }
                    // The filter only records and lets everything through; keeping the input out
                    // is left to the window.
                    return false;
                }
            } inputSeen;
            // findChildren does not include the window itself, so the window gets the filter
            // separately.
            f.installEventFilter(&inputSeen);
            for (QWidget* w : f.findChildren<QWidget*>())
                w->installEventFilter(&inputSeen);
            // The intrusion runs while the store lets the pending messages run.
            struct OnShow : QObject {
                std::function<void()> act;
                bool eventFilter(QObject*, QEvent* e) override {
                    if (e->type() == QEvent::Show)
                        QTimer::singleShot(0, act);
                    return false;
                }
            } onShow;
            onShow.act = [&] {
                intruded = true;
                // Read before the intrusion, so it tells whether the panel and the input guard
                // were both up at that moment.
                busy = Child<ui::BusyPanel>(&f, "busypanel")->isVisible() &&
                       ui::InputGuard::IsBusy(&f);
                // A dialog that opens now would be answered Yes.
                AnswerNextModal([&](QDialog* d) {
                    dialogOpened = true;
                    d->done(ui::mrYes);
                });
                inputSeen.watching = true;
                intrude(f);
                inputSeen.watching = false;
            };
            Child<ui::BusyPanel>(&f, "busypanel")->installEventFilter(&onShow);
            // This answer is for the command's own dialog. It is used up before the panel appears,
            // so the one queued in act waits for a dialog that should not come.
            AnswerNextModal([](QDialog* d) {
                auto* g = qobject_cast<ListingDialog*>(d);
                Child<QLineEdit>(g, "rname")->setText(QStringLiteral("SMITH"));
                Child<QPushButton>(g, "savebtn")->click();
            });
            if (command == Add)
                f.addbtnClick();
            else
                f.editbtnClick();
            // The filters and the function they call use locals of this pass, so they are taken
            // off before the checks and before the window goes.
            Child<ui::BusyPanel>(&f, "busypanel")->removeEventFilter(&onShow);
            for (QWidget* w : f.findChildren<QWidget*>())
                w->removeEventFilter(&inputSeen);
            f.removeEventFilter(&inputSeen);
            // Anything merely postponed, such as a close or a dialog waiting in the queue, gets
            // its chance to happen now and would fail the checks below.
            QApplication::processEvents();

            EXPECT_TRUE(intruded);
            EXPECT_TRUE(busy);
            // Input must be stopped before it reaches any widget, not just be without effect.
            EXPECT_EQ(inputSeen.seen, std::vector<int>{});
            EXPECT_FALSE(dialogOpened);
            EXPECT_EQ(f.Session().ListFile(), list);
            // A typed letter that got through would have changed the state of the name search,
            // even if the file came out right.
            EXPECT_EQ(f.Session().State.LastMatch, before.LastMatch);
            EXPECT_EQ(f.Session().State.LastTypedLength, before.LastTypedLength);
            // For the edit, ADAMS at place 0 becomes SMITH, so BAKER moves up to 0 and SMITH
            // stands at 1; for the add it stands at 2.
            const std::vector<std::string> expected =
                command == Add ? std::vector<std::string>{"ADAMS", "BAKER", "SMITH", "TAYLOR"}
                               : std::vector<std::string>{"BAKER", "SMITH", "TAYLOR"};
            EXPECT_EQ(NamesOf(ReadBytes(list)), expected);
            EXPECT_EQ(f.Session().State.CurrentIndex, command == Add ? 2 : 1);
            EXPECT_EQ(Child<QLineEdit>(&f, "ResidentName")->text(), QStringLiteral("SMITH"));
            // The close box must not have closed the window, and it must not have been closed late
            // either.
            EXPECT_TRUE(f.isVisible());
            for (QMenu* popup : f.findChildren<QMenu*>())
                EXPECT_FALSE(popup->isVisible()) << popup->objectName().toStdString();
            // The guard has to be lifted once the command is done, or the window would stay deaf
            // to input.
            EXPECT_FALSE(ui::InputGuard::IsBusy(&f));
            ExpectBrowserAgreesWithFile(f);
            EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
            TearDown();
            SetUp();
        }
    }
}

} // namespace
