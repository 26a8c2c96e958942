// The main window on real list files: start-up, the list switch, the name
// list and card, the keys of the name edit, the mouse and the wheel.
#include "app/phonebookwindow.h"
#include "app/program.h"
#include "catalogue/cataloguefile.h"
#include "gui_support/widgets.h"
#include "prefs/forms/preferencesdialog.h"
#include "store/listformat.h"
#include "store/listingstore.h"
#include "support/filefaults.h"
#include "support/listimage.h"
#include "support/otherprogram.h"
#include "support/recordingdesktop.h"
#include "support/tempdir.h"
#include "ui/busyscope.h"
#include "ui/toolkit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using testsupport::TempDir;

namespace {

using testsupport::Child;

// Sets just the name, the type and the phone; the other fields of the listing are left as they are
// created.
store::ListingFields Listing(const std::string& name, const std::string& phone = "555-0100") {
    store::ListingFields f;
    f.values[store::Name] = name;
    f.values[store::Type] = "Residence";
    f.values[store::Phone] = phone;
    return f;
}

using testsupport::ListingsImage;

// Keeps the order it is given and sorts nothing. Callers pass names in byte order, the order in
// which the tests expect them to be found.
std::vector<store::ListingFields> Names(const std::vector<std::string>& names) {
    std::vector<store::ListingFields> out;
    for (const auto& n : names)
        out.push_back(Listing(n));
    return out;
}

// n listings "A 00", "A 01", ... four to a letter, in order.
std::vector<store::ListingFields> Numbered(int n) {
    // Listing i is named by the letter i / 4 places after A and the number i, so a test can work
    // out an index from a name: 18 is "E 18", 48 is "M 48" and 99 is "Y 99". The letters stay
    // within A to Z for up to 104 listings.
    std::vector<store::ListingFields> out;
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%c %02d", 'A' + i / 4, i % 100);
        out.push_back(Listing(name));
    }
    return out;
}

// In byte order: a space sorts before letters, so JOHN ADAMS comes before JONES, and lower case
// sorts after capitals, so lowcase is last. Twelve names fit into the window of 18 rows, so the
// top index stays 0 with them.
const std::vector<std::string> People = {"ADAMS",  "BAKER",  "JOHN ADAMS",   "JOHN SMITH",
                                         "JONES",  "SMITH",  "SMITH & SONS", "SMYTHE",
                                         "TAYLOR", "WALKER", "YOUNG",        "lowcase"};

// StartWith covers the usual case of one list in home.qln. Tests with several lists, or with
// damaged files, write them with WriteList and WriteCatalogue and then call Start. Loops reset
// windows at the end of a pass, because the next pass writes to the same files.
class PhonebookTest : public ::testing::Test {
protected:
    // The folder and the desktop come before the windows, so they are destroyed after them.
    TempDir dir;
    testsupport::RecordingDesktop desktop;
    std::unique_ptr<PhoneBookWindow> windows;
    std::vector<QString> messages;

    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        // Copies each message into the fixture as a QString, in the order shown. It is set before
        // any window exists, since start-up itself can show messages.
        desktop.onMessage = [this](const std::string& text) {
            messages.push_back(ui::FromBytes(text));
        };
    }
    void TearDown() override { windows.reset(); }

    // Returns the full path, so the call can stand directly inside a catalogue entry.
    std::string WriteList(const std::string& file, const std::string& image) {
        testsupport::WriteBytes(dir.File(file), image);
        return dir.File(file);
    }
    void WriteCatalogue(const catalogue::ListCatalogue& entries) {
        testsupport::WriteBytes(dir.File("ListDefs.dat"), catalogue::EncodeCatalogue(entries));
    }
    // Creates the windows, which runs the start-up sequence in the test's
    // folder.
    PhoneBookWindow* Start() {
        windows = CreateProgramWindows(desktop, dir.Path());
        return windows.get();
    }
    PreferencesDialog* Preferences() const { return windows->findChild<PreferencesDialog*>(); }
    // Writes the list first and then a catalogue with it as the single entry, which makes it the
    // startup list that Start opens.
    PhoneBookWindow* StartWith(const std::vector<store::ListingFields>& listings,
                               const std::string& listName = "Home") {
        WriteCatalogue({{listName, WriteList("home.qln", ListingsImage(listings))}});
        return Start();
    }
    // Returns the rows that the widget holds, which are the visible part of the list and not the
    // whole of it: 18 rows for a list of 100.
    static QStringList Rows(PhoneBookWindow* f) {
        QStringList rows;
        for (int i = 0; i < Child<QListWidget>(f, "ResidentList")->count(); ++i)
            rows << Child<QListWidget>(f, "ResidentList")->item(i)->text();
        return rows;
    }
    static bool ListingButtonsEnabled(PhoneBookWindow* f) {
        return Child<QToolButton>(f, "addbtn")->isEnabled() &&
               Child<QToolButton>(f, "editbtn")->isEnabled() &&
               Child<QToolButton>(f, "deletebtn")->isEnabled() &&
               Child<QToolButton>(f, "searchbtn")->isEnabled();
    }
    // Not the negation of ListingButtonsEnabled: when just some of the four buttons are on, both
    // are false.
    static bool ListingButtonsDisabled(PhoneBookWindow* f) {
        return !Child<QToolButton>(f, "addbtn")->isEnabled() &&
               !Child<QToolButton>(f, "editbtn")->isEnabled() &&
               !Child<QToolButton>(f, "deletebtn")->isEnabled() &&
               !Child<QToolButton>(f, "searchbtn")->isEnabled();
    }
};

// ---- start-up ----

struct StartCase {
    const char* label;
    bool catalogue;                 // ListDefs.dat present
    int listings;                   // -1: no list file
    std::string tail;               // bytes after the records
    std::vector<std::string> shown; // messages
    bool enabled;
    std::string hint;
    // The rows in the window, which stop at 18 however long the list is; the number in the hint
    // counts the whole list.
    int rows;
    std::string card;
};

TEST_F(PhonebookTest, StartUpOpensTheStartupList) {
    const std::string path = dir.File("home.qln");
    // A blank list is a list: it opens without a message and its buttons are on, unlike a missing
    // one. The 381 stray bytes after three records do not count as a fourth listing. With 40
    // listings the hint says 40 while the window holds 18 rows.
    const std::vector<StartCase> cases = {
        {"no catalogue", false, -1, "", {"No lists to load!"}, false, "", 0, ""},
        {"missing list",
         true,
         -1,
         "",
         {"Error loading list! File doesn't exist"},
         false,
         "",
         0,
         ""},
        {"blank list", true, 0, "", {}, true, "Home: 0 Listings", 0, ""},
        {"one listing", true, 1, "", {}, true, "Home: 1 Listings", 1, "A 00"},
        {"partial record", true, 3, std::string(381, 'x'), {}, true, "Home: 3 Listings", 3, "A 00"},
        {"long list", true, 40, "", {}, true, "Home: 40 Listings", 18, "A 00"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Both files are removed first, so that a case without a catalogue or without a list does
        // not find what an earlier pass wrote.
        std::remove(dir.File("ListDefs.dat").c_str());
        std::remove(path.c_str());
        if (c.catalogue)
            WriteCatalogue({{"Home", path}});
        // With 0 this still writes a file, one without records; just -1 leaves the list missing.
        if (c.listings >= 0)
            WriteList("home.qln", ListingsImage(Numbered(c.listings), c.tail));
        messages.clear();
        PhoneBookWindow* f = Start();

        // The start-up leaves an existing catalogue byte for byte as it was. Without one the
        // comparison is with an empty string.
        EXPECT_EQ(testsupport::ReadBytes(dir.File("ListDefs.dat")),
                  c.catalogue ? catalogue::EncodeCatalogue({{"Home", path}}) : "");
        std::vector<std::string> shown;
        for (const QString& m : messages)
            shown.push_back(m.toStdString());
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(c.enabled ? ListingButtonsEnabled(f) : ListingButtonsDisabled(f));
        EXPECT_TRUE(Child<QToolButton>(f, "filebtn")->isEnabled() &&
                    Child<QToolButton>(f, "helpbtn")->isEnabled());
        EXPECT_EQ(Child<QLabel>(f, "currentlist")->toolTip().toStdString(), c.hint);
        EXPECT_EQ(Child<QListWidget>(f, "ResidentList")->count(), c.rows);
        EXPECT_EQ(Child<QLabel>(f, "detailsrname")->text().toStdString(), c.card);
        EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->text(), QString());
        EXPECT_EQ(f->Session().State.CurrentIndex, 0);
        EXPECT_TRUE(f->isVisible());
        // The timer is armed but has not ticked yet: the preferences are loaded after the window
        // is up, not during the start.
        EXPECT_TRUE(Child<QTimer>(f, "Timer1")->isActive());
        // With no listing there is no row to mark, and -1 says so, although CurrentIndex is 0 in
        // that case too.
        EXPECT_EQ(f->MarkedRow(), c.listings > 0 ? 0 : -1);
        windows.reset();
    }
}

TEST_F(PhonebookTest, AnUnreadableCatalogueIsReportedAndTheWindowStillShows) {
    // A folder under the catalogue's name cannot be read as a file, whatever rights the test runs
    // with.
    QDir().mkdir(QString::fromStdString(dir.File("ListDefs.dat")));
    PhoneBookWindow* f = Start();
    EXPECT_TRUE(f->isVisible());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("ListDefs.dat"))) << messages[0].toStdString();
}

// Started from a folder it cannot write to (a shared or read-only install),
// the program says so once, naming the folder, and then works with what it
// finds there: it makes no catalogue and no preferences file, and no write
// fails later with a message of its own.
TEST_F(PhonebookTest, AFolderThatCannotBeWrittenIsSaidOnceBeforeAnyWriteFails) {
    struct Case {
        const char* what;
        bool catalogue;
        std::vector<QString> shown;
    };
    // The whole text is compared, with the folder's path in it, so a change to the wording in the
    // program has to be made here as well.
    const QString said =
        QString::fromStdString("Quillon cannot write in its folder \"" + dir.Path() +
                               "\", where it keeps its lists' catalogue ListDefs.dat and its "
                               "preferences Pref.dat. Changes to them cannot be saved: give "
                               "yourself the right to write in that folder, or install Quillon "
                               "in a folder of your own.");
    const Case cases[] = {
        {"with its lists", true, {said}},
        {"without a catalogue", false, {said, QStringLiteral("No lists to load!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pass prepares its files before the fault below is set up, since the same fault would
        // stop these writes as well.
        std::remove(dir.File("ListDefs.dat").c_str());
        if (c.catalogue)
            WriteCatalogue({{"Home", WriteList("home.qln", ListingsImage(Names({"ADAMS"})))}});
        messages.clear();
        // Nothing can be made in the folder, whoever runs the test.
        const std::string folder = dir.Path();
        // The handler is asked about file calls and returns the error number to fail with, or 0 to
        // let the call go on. Creating, renaming and linking inside the folder fail as on a
        // read-only disk, while reading what is there still works.
        testsupport::FileFault readOnly([&](const testsupport::FileCall& call) {
            // Searching backwards from position 0 can match just at the very beginning, so this
            // tests whether the path starts with the folder.
            const bool inFolder = std::string(call.path).rfind(folder, 0) == 0;
            return inFolder && (call.call == testsupport::Call::Create ||
                                call.call == testsupport::Call::Rename ||
                                call.call == testsupport::Call::Link)
                       ? EROFS
                       : 0;
        });
        PhoneBookWindow* f = Start();
        // The tick is called directly. On a missing Pref.dat it would normally create the file, so
        // this is the step that could bring a second message.
        f->Timer1Timer();
        EXPECT_EQ(messages, c.shown);
        EXPECT_FALSE(testsupport::Exists(dir.File("Pref.dat")));
        // The catalogue is there exactly when the test wrote it; the start must not have made an
        // empty one.
        EXPECT_EQ(testsupport::Exists(dir.File("ListDefs.dat")), c.catalogue);
        if (c.catalogue) {
            EXPECT_EQ(Child<QLabel>(f, "detailsrname")->text(), QStringLiteral("ADAMS"));
        }
        // Without a file to read, the preferences are the defaults.
        EXPECT_EQ(f->Preferences, prefs::Preferences{});
        windows.reset();
    }
}

TEST_F(PhonebookTest, AShortFileIsNoListAndStaysUntouched) {
    // The image of a blank list cut to its first 1000 bytes, which is too short to be taken for a
    // list.
    const std::string shortImage = store::BlankFileImage().substr(0, 1000);
    PhoneBookWindow* f = nullptr;
    WriteCatalogue({{"Home", WriteList("home.qln", shortImage)}});
    f = Start();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].toStdString(),
              "Error loading list! Not a list file: " + dir.File("home.qln"));
    EXPECT_TRUE(ListingButtonsDisabled(f));
    EXPECT_EQ(f->Session().State.ListingCount, 0);
    EXPECT_EQ(Child<QLabel>(f, "currentlist")->text(), QString());
    // The start must neither fill up nor rewrite a file that it does not recognise.
    EXPECT_EQ(testsupport::ReadBytes(dir.File("home.qln")), shortImage);
}

TEST_F(PhonebookTest, TimerLoadsThePreferencesOnce) {
    PhoneBookWindow* f = StartWith(Numbered(3));
    // Written after the start and before the tick, so the values below can have come from the tick
    // alone. The file names just one preference; auto-convert is absent and keeps its default,
    // which is on.
    testsupport::WriteBytes(dir.File("Pref.dat"), "ESCAPEACTION\r\nNONE\r\n");
    f->Timer1Timer();
    EXPECT_FALSE(Child<QTimer>(f, "Timer1")->isActive());
    EXPECT_TRUE(Child<QRadioButton>(Preferences(), "noneaction")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(Preferences(), "autoconvertbox")->isChecked());
    EXPECT_TRUE(messages.empty());

    // A Pref.dat that cannot be read: one message, the timer stays off.
    std::remove(dir.File("Pref.dat").c_str());
    QDir().mkdir(QString::fromStdString(dir.File("Pref.dat")));
    // Armed again by hand, so that finding it off afterwards shows that the tick stopped it even
    // though the read failed.
    Child<QTimer>(f, "Timer1")->start();
    f->Timer1Timer();
    EXPECT_FALSE(Child<QTimer>(f, "Timer1")->isActive());
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(PhonebookTest, FirstTickCreatesMissingPreferences) {
    StartWith(Numbered(3));
    // Lets the event loop deliver the timer's own tick, for about 5 seconds at most, and stops as
    // soon as the file has appeared.
    for (int i = 0; i < 500 && !testsupport::Exists(dir.File("Pref.dat")); ++i)
        QTest::qWait(10);
    // The defaults as the program writes them: a name line and a value line for each of the three
    // preferences, with CR LF line ends.
    EXPECT_EQ(testsupport::ReadBytes(dir.File("Pref.dat")),
              "AUTO-CONVERT\r\nYES\r\nESCAPEACTION\r\nCLOSE\r\nLOCAL DIAL\r\nNO\r\n");
    EXPECT_FALSE(Child<QTimer>(windows.get(), "Timer1")->isActive());
}

// On a list of the largest count (a sparse file of 2^31 - 1 records) the
// keys stay at the end: no position passes the 32-bit range.
TEST_F(PhonebookTest, TheKeysStayAtTheEndOfTheLargestList) {
    constexpr int64_t count = std::numeric_limits<int32_t>::max();
    const std::string path = dir.File("huge.qln");
    // One listing is written in full. Extending the file afterwards gives the rest as a gap that
    // reads as zeros and takes no disk space.
    testsupport::WriteBytes(path, testsupport::ListImage({"AARON"}));
    // The offset of record number count is where the record after the last one would begin, so a
    // file of that length holds exactly count records, numbered 0 to count - 1.
    if (::truncate(path.c_str(), static_cast<off_t>(store::RecordOffset(count))) != 0)
        GTEST_SKIP() << "this file system holds no sparse file of that size";
    WriteCatalogue({{"Huge", path}});
    PhoneBookWindow* f = Start();
    ASSERT_EQ(f->Session().State.ListingCount, count);
    QLineEdit* edit = Child<QLineEdit>(f, "ResidentName");
    // End goes to the last listing and the three keys after it try to go further. A position
    // computed in 32 bits before being limited would overflow here, since even one step past the
    // last listing and one more leaves the range.
    for (Qt::Key key : {Qt::Key_End, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_PageDown}) {
        QTest::keyClick(edit, key);
        EXPECT_EQ(f->Session().State.CurrentIndex, count - 1) << key;
        // With 18 rows the window starts at 2147483647 - 18 = 2147483629, and the last listing,
        // 2147483646, is marked in row 17.
        EXPECT_EQ(f->Session().State.TopIndex, count - f->Session().State.VisibleRows) << key;
        EXPECT_EQ(f->MarkedRow(), f->Session().State.VisibleRows - 1) << key;
    }
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(f->Session().State.CurrentIndex, count - 2);
}

// ---- keys ----

struct KeyStep {
    int key;
    // The defaults let a step be written as just its key, meaning one press without modifiers.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int times = 1;
};

// Current and top are the indexes expected after the steps, starting from listing 0 at the top.
// The marked row follows as their difference.
struct KeyCase {
    const char* label;
    int listings;
    std::vector<KeyStep> steps;
    int current;
    int top;
};

TEST_F(PhonebookTest, NavigationKeysMoveTheSelection) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // A page is 17 listings, one less than the 18 rows. From 0 two pages down reach 34, and the
    // window moves just far enough to show it in its last row: 34 - 17 = 17. End on 100 listings
    // gives 99 with the top at 100 - 18 = 82, and a page up lands on 82, still inside that window.
    // Short lists stop at their ends.
    const std::vector<KeyCase> cases = {
        {"short: page down moves 4", 5, {{Qt::Key_PageDown}}, 4, 0},
        {"short: down stops at last", 5, {{Qt::Key_Down, {}, 7}}, 4, 0},
        {"short: up stops at first", 5, {{Qt::Key_Up}}, 0, 0},
        {"short: end", 5, {{Qt::Key_End}}, 4, 0},
        {"short: end then home", 5, {{Qt::Key_End}, {Qt::Key_Home}}, 0, 0},
        {"short: page up from last", 5, {{Qt::Key_End}, {Qt::Key_PageUp}}, 0, 0},
        {"long: page down", 100, {{Qt::Key_PageDown}}, 17, 0},
        {"long: page down twice", 100, {{Qt::Key_PageDown, {}, 2}}, 34, 17},
        {"long: end", 100, {{Qt::Key_End}}, 99, 82},
        {"long: end then page up", 100, {{Qt::Key_End}, {Qt::Key_PageUp}}, 82, 82},
        {"long: page up twice from end", 100, {{Qt::Key_End}, {Qt::Key_PageUp, {}, 2}}, 65, 65},
        {"long: down past the window", 100, {{Qt::Key_Down, {}, 18}}, 18, 1},
        {"long: up back into it", 100, {{Qt::Key_Down, {}, 18}, {Qt::Key_Up, {}, 18}}, 0, 0},
        {"long: ctrl keeps navigating", 100, {{Qt::Key_Down, ctrl, 2}}, 2, 0},
        {"long: ctrl+shift too", 100, {{Qt::Key_End, ctrl | shift}}, 99, 82},
        {"long: shift is the edit's", 100, {{Qt::Key_Down, shift, 3}, {Qt::Key_End, shift}}, 0, 0},
        {"long: keypad keys", 100, {{Qt::Key_Down, Qt::KeypadModifier, 2}}, 2, 0},
        {"long: letters are the edit's", 100, {{Qt::Key_Left}, {Qt::Key_Right}}, 0, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new window per case, so each one starts with listing 0 selected and an empty name
        // edit.
        PhoneBookWindow* f = StartWith(Numbered(c.listings));
        for (const KeyStep& s : c.steps)
            for (int i = 0; i < s.times; ++i)
                QTest::keyClick(Child<QLineEdit>(f, "ResidentName"), static_cast<Qt::Key>(s.key),
                                s.modifiers);
        EXPECT_EQ(f->Session().State.CurrentIndex, c.current);
        EXPECT_EQ(f->Session().State.TopIndex, c.top);
        EXPECT_EQ(f->Session().State.VisibleRows, std::min(c.listings, 18));
        EXPECT_EQ(Child<QListWidget>(f, "ResidentList")->count(), std::min(c.listings, 18));
        EXPECT_EQ(f->MarkedRow(), c.current - c.top);
        // Row 0 of the widget shows the listing at the top index, since the widget holds just the
        // visible part.
        EXPECT_EQ(Child<QListWidget>(f, "ResidentList")->item(0)->text(),
                  QString::fromStdString(Numbered(c.listings)[c.top].values[0]));
        const QString name = QString::fromStdString(Numbered(c.listings)[c.current].values[0]);
        EXPECT_EQ(Child<QLabel>(f, "detailsrname")->text(), name);
        // Judged by the first step alone. Shift and the left arrow belong to the edit, which then
        // stays empty. A navigation key puts the current name into the edit even if the selection
        // could not move, as Up does on the first listing.
        bool moved = c.steps[0].modifiers != shift && c.steps[0].key != Qt::Key_Left;
        EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->text(), moved ? name : QString());
        // The name is put in selected, so the next character typed replaces it.
        EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->selectedText(), moved ? name : QString());
        windows.reset();
    }
}

TEST_F(PhonebookTest, KeysOnAnEmptyListChangeNothing) {
    PhoneBookWindow* f = StartWith({});
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Up})
        QTest::keyClick(Child<QLineEdit>(f, "ResidentName"), key);
    QTest::keyClicks(Child<QLineEdit>(f, "ResidentName"), "s");
    // An empty list keeps index 0 although there is no listing 0, so the index alone does not tell
    // that something is selected.
    EXPECT_EQ(f->Session().State.CurrentIndex, 0);
    EXPECT_EQ(Child<QListWidget>(f, "ResidentList")->count(), 0);
    EXPECT_EQ(Child<QLabel>(f, "detailsrname")->text(), QString());
    // The letter still reaches the edit, which turns it into a capital; there is just nothing to
    // find.
    EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->text(), "S");
    EXPECT_TRUE(messages.empty());
}

TEST_F(PhonebookTest, MovingInsideTheWindowReadsNoRows) {
    PhoneBookWindow* f = StartWith(Numbered(100));
    // Takes the difference of the store's running byte count around one key press, so what was
    // read before does not matter.
    auto bytesFor = [f](Qt::Key key) {
        int64_t before = f->Session().Store.Stats().bytes;
        QTest::keyClick(Child<QLineEdit>(f, "ResidentName"), key);
        return f->Session().Store.Stats().bytes - before;
    };
    int64_t inside = bytesFor(Qt::Key_PageDown); // 0 -> 17, the window stays
    EXPECT_EQ(f->Session().State.TopIndex, 0);
    // Moving by a single listing reads the full window again and not just the new row: 18 rows of
    // 40 bytes, 720 bytes more than the move inside the window.
    int64_t moved = bytesFor(Qt::Key_Down); // 17 -> 18, the window moves by one
    EXPECT_EQ(f->Session().State.TopIndex, 1);
    // Both read the name edit's text and the card; only the move reads the rows.
    EXPECT_EQ(moved - inside, 18 * 40);
}

// ---- typed names ----

struct TypeCase {
    const char* typed;
    // The expected selection is also an index into People, from which the expected card is taken.
    int current;
    int top;
};

// The text is typed letter by letter, so a miss keeps what the earlier letters found: SMITHS stays
// on SMITH, 5, which SMITH had matched, and Q stays on 0. LOWCASE does not find lowcase, because
// the edit's capitals are compared with the name as it is stored.
TEST_F(PhonebookTest, TypingFindsTheFirstNameThatBeginsWithTheText) {
    // ADAMS 0, BAKER 1, JOHN ADAMS 2, JOHN SMITH 3, JONES 4, SMITH 5, SMITH & SONS 6,
    // SMYTHE 7, TAYLOR 8, WALKER 9, YOUNG 10, lowcase 11
    const std::vector<TypeCase> cases = {
        {"S", 5, 0},   {"SMY", 7, 0}, {"JO", 2, 0},     {"JOHN S", 3, 0},  {"JOHN ", 2, 0},
        {"JON", 4, 0}, {"Q", 0, 0},   {"SMITHS", 5, 0}, {"LOWCASE", 0, 0}, {"SMITH &", 6, 0},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.typed);
        PhoneBookWindow* f = StartWith(Names(People));
        // Typed in lower case, to show that the edit makes capitals before the lookup sees the
        // text.
        QTest::keyClicks(Child<QLineEdit>(f, "ResidentName"),
                         QString::fromLatin1(c.typed).toLower());
        EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(f->Session().State.CurrentIndex, c.current);
        EXPECT_EQ(f->Session().State.TopIndex, c.top); // a short list: the window holds all
        // Holds for the misses too: without a match the selection becomes the last match, so the
        // two are equal after a lookup.
        EXPECT_EQ(f->Session().State.LastMatch, c.current);
        // The length is that of the whole text, matched or not: 6 after SMITHS.
        EXPECT_EQ(f->Session().State.LastTypedLength,
                  static_cast<int>(std::string(c.typed).size()));
        EXPECT_EQ(Child<QLabel>(f, "detailsrname")->text().toStdString(),
                  People[static_cast<size_t>(c.current)]);
        EXPECT_EQ(f->MarkedRow(), c.current);
        windows.reset();
    }
}

// A name pasted with the line break it was copied with finds its listing,
// and Add takes it without the break.
TEST_F(PhonebookTest, ANamePastedWithALineBreakFindsItsListing) {
    PhoneBookWindow* f = StartWith(Names(People));
    auto* edit = Child<QLineEdit>(f, "ResidentName");
    testsupport::Paste(edit, QStringLiteral("smythe\r\n"));
    EXPECT_EQ(edit->text(), QStringLiteral("SMYTHE"));
    EXPECT_EQ(f->Session().State.CurrentIndex, 7);
}

// A lookup that matches nothing still takes the selection as its last match:
// the selection was put on SMITH without a lookup, and a letter no name
// begins with then makes it the last match.
TEST_F(PhonebookTest, ALookupWithoutAMatchTakesTheSelectionAsItsLastMatch) {
    // Q falls between letters that names begin with, and Z comes after the last capital in use, so
    // the miss is tried in the middle and near the end.
    for (const char* typed : {"Q", "Z"}) {
        SCOPED_TRACE(typed);
        PhoneBookWindow* f = StartWith(Names(People));
        QLineEdit* edit = Child<QLineEdit>(f, "ResidentName");
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(edit, Qt::Key_Down);
        ASSERT_EQ(f->Session().State.CurrentIndex, 5);
        ASSERT_EQ(f->Session().State.LastMatch, 0); // keys leave it as it was
        // Emptying the edit is itself a lookup and selects the first listing, so the index is put
        // back on SMITH by hand afterwards. LastMatch is left alone, which is the state the test
        // needs.
        edit->clear();
        f->Session().State.CurrentIndex = 5;
        f->UpdateNameWindow();
        QTest::keyClicks(edit, QString::fromLatin1(typed));
        EXPECT_EQ(f->Session().State.LastMatch, 5);
        EXPECT_EQ(f->Session().State.CurrentIndex, 5);
        windows.reset();
    }
}

// Another program adds and removes listings: within a second the window
// shows the list as it now is and keeps the card's listing current, in the
// same row, where it still stands; the name edit keeps what the user typed.
TEST_F(PhonebookTest, TheWindowFollowsItsFileWhenAnotherProgramChangesIt) {
    PhoneBookWindow* f = StartWith(Numbered(100));
    f->show();
    QLineEdit* edit = Child<QLineEdit>(f, "ResidentName");
    // M finds listing 48 and puts it in the first row; Down then selects 49 in row 1.
    QTest::keyClicks(edit, "M");
    QTest::keyClick(edit, Qt::Key_Down);
    ASSERT_EQ(f->Session().State.CurrentIndex, 49);
    const std::string path = dir.File("home.qln");
    // Turns the event loop for up to 2 seconds until the hint shows the new count. The colon in
    // front of the number keeps 10 from matching a longer number that ends in 10.
    auto hintSays = [f](int count) {
        return QTest::qWaitFor(
            [&] {
                return Child<QLabel>(f, "currentlist")
                    ->toolTip()
                    .endsWith(": " + QString::number(count) + " Listings");
            },
            2000);
    };
    testsupport::OtherProgram other(path);
    // Digits sort before letters, so the three new listings go in ahead of "A 00" and push the
    // others down by three.
    for (const char* name : {"0", "1", "2"})
        other.Insert(name);
    ASSERT_TRUE(hintSays(103));
    // The index follows the listing: 49 + 3 = 52 is still M 49. The top moves by the same three,
    // from 48 to 51, and so the marked row stays 1.
    EXPECT_EQ(f->Session().State.CurrentIndex, 52);
    EXPECT_EQ(Child<QLabel>(f, "detailsrname")->text(), QStringLiteral("M 49"));
    EXPECT_EQ(f->MarkedRow(), 1);
    EXPECT_EQ(Rows(f).first(), QStringLiteral("M 48"));
    EXPECT_EQ(edit->text(), QStringLiteral("M 49"));

    // The list shrinks under the window (a new file renamed over it): the
    // card's listing is gone, the window ends with the list, End works.
    WriteList("smaller.qln", ListingsImage(Numbered(10)));
    // Renaming puts a different file under the path. One that was already open would go on showing
    // the old contents, so the change has to be noticed through the path.
    ASSERT_EQ(std::rename(dir.File("smaller.qln").c_str(), path.c_str()), 0);
    ASSERT_TRUE(hintSays(10));
    // Ten listings are fewer than the window can hold, so the rows shrink with the list and the
    // old top of 51 cannot stand.
    EXPECT_EQ(Rows(f).size(), 10);
    QTest::keyClick(edit, Qt::Key_End);
    EXPECT_EQ(f->Session().State.CurrentIndex, 9);
    EXPECT_EQ(Child<QLabel>(f, "detailsrname")->text(), QStringLiteral("C 09"));
    // The text after << is evaluated just when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
}

TEST_F(PhonebookTest, TypingInALongListPutsTheMatchInTheFirstRow) {
    PhoneBookWindow* f = StartWith(Numbered(100));
    QTest::keyClicks(Child<QLineEdit>(f, "ResidentName"), "c");
    // C is two letters after A, at four listings a letter, so its first listing is 8.
    EXPECT_EQ(f->Session().State.CurrentIndex, 8);
    EXPECT_EQ(f->Session().State.TopIndex, 8);
    EXPECT_EQ(f->MarkedRow(), 0);
    // Near the end the window ends with the last listing.
    Child<QLineEdit>(f, "ResidentName")->clear();
    QTest::keyClicks(Child<QLineEdit>(f, "ResidentName"), "x");
    // X begins at 23 * 4 = 92. The window cannot start there, as its last possible start is 100 -
    // 18 = 82, so the match stands in row 92 - 82 = 10.
    EXPECT_EQ(f->Session().State.CurrentIndex, 92);
    EXPECT_EQ(f->Session().State.TopIndex, 82);
    EXPECT_EQ(f->MarkedRow(), 10);
    // An emptied edit selects the first listing.
    Child<QLineEdit>(f, "ResidentName")->clear();
    EXPECT_EQ(f->Session().State.CurrentIndex, 0);
    EXPECT_EQ(f->Session().State.TopIndex, 0);
    // Emptying the edit leaves the remembered length as it was after X, and does not set it to 0.
    EXPECT_EQ(f->Session().State.LastTypedLength, 1);
    EXPECT_EQ(Child<QLabel>(f, "detailsrname")->text(), "A 00");
}

TEST_F(PhonebookTest, AGrowingTextScansOnFromTheLastMatch) {
    // Three equal names make the start of a scan visible: from the beginning it ends at 0, from
    // the remembered match it ends there.
    PhoneBookWindow* f = StartWith(Names({"JOHN", "JOHN", "JOHN", "KING"}));
    QTest::keyClicks(Child<QLineEdit>(f, "ResidentName"), "j");
    EXPECT_EQ(f->Session().State.LastMatch, 0);
    // Remembered from an earlier lookup: the scan for the longer text starts there.
    f->Session().State.LastMatch = 2;
    // JO is longer than the J looked up before, so the scan begins at listing 2, and that already
    // matches. A scan of the whole letter would have given 0.
    QTest::keyClicks(Child<QLineEdit>(f, "ResidentName"), "o");
    EXPECT_EQ(f->Session().State.CurrentIndex, 2);
    // A text that did not grow scans its whole letter again.
    Child<QLineEdit>(f, "ResidentName")->setText("J");
    EXPECT_EQ(f->Session().State.CurrentIndex, 0);
}

TEST_F(PhonebookTest, TypingOnAfterMovingScansTheWholeLetter) {
    PhoneBookWindow* f = StartWith(Names({"ADAMS", "JOHN ADAMS", "JOHN ADAMSON", "JOHN SMITH"}));
    // Leaves listing 3 as the last match and 6 as the typed length, which are the values that must
    // not be used once the keys have moved the selection.
    QTest::keyClicks(Child<QLineEdit>(f, "ResidentName"), "john s");
    ASSERT_EQ(f->Session().State.CurrentIndex, 3);
    QTest::keyClick(Child<QLineEdit>(f, "ResidentName"), Qt::Key_Up);
    QTest::keyClick(Child<QLineEdit>(f, "ResidentName"), Qt::Key_Up);
    QTest::keyClick(Child<QLineEdit>(f, "ResidentName"),
                    Qt::Key_Right); // the caret to the end of JOHN ADAMS
    // The text grows to 11 characters, more than the 6 typed before. Scanning on from the last
    // match, 3, would pass over JOHN ADAMSON at 2, so after a move by key the scan must begin at
    // the letter's start.
    QTest::keyClicks(Child<QLineEdit>(f, "ResidentName"), "o");
    EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->text(), "JOHN ADAMSO");
    EXPECT_EQ(f->Session().State.CurrentIndex, 2);
    EXPECT_EQ(Child<QLabel>(f, "detailsrname")->text(), "JOHN ADAMSON");
}

TEST_F(PhonebookTest, AProgramSetTextStartsNoLookup) {
    PhoneBookWindow* f = StartWith(Names(People));
    f->SetResidentNameQuietly("SMITH");
    // SMITH is listing 5, so a lookup would have moved the selection there.
    EXPECT_EQ(f->Session().State.CurrentIndex, 0);
    // Back at 0 once the quiet change is done, so that what the user types next is looked up
    // again.
    EXPECT_EQ(f->ResidentNameTag, 0);
    QTest::keyClick(Child<QLineEdit>(f, "ResidentName"), Qt::Key_End);
    EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->text(),
              "LOWCASE"); // the edit shows capitals only
    // A name that a key puts into the edit does not count as typed text either.
    EXPECT_EQ(f->Session().State.LastTypedLength, 0);
}

TEST_F(PhonebookTest, AnAmpersandShowsAsItIs) {
    PhoneBookWindow* f = StartWith(Names({"SMITH & SONS"}), "Work & Home");
    EXPECT_EQ(Child<QLabel>(f, "detailsrname")->text(), "SMITH & SONS");
    // Plain text keeps Qt from guessing that a name with markup-like characters is rich text.
    EXPECT_EQ(Child<QLabel>(f, "detailsrname")->textFormat(), Qt::PlainText);
    EXPECT_EQ(Child<QLabel>(f, "currentlist")->text(), "Work & Home");
    EXPECT_EQ(Child<QLabel>(f, "currentlist")->toolTip(), "Work & Home: 1 Listings");
    EXPECT_EQ(Child<QListWidget>(f, "ResidentList")->item(0)->text(), "SMITH & SONS");
    // In a menu Qt takes a single & as the mark of a shortcut letter, so it is doubled there; the
    // labels and the list row show the name unchanged.
    EXPECT_EQ(Child<QMenu>(f, "CityPopup")->actions().at(0)->text(), "Work && Home");
}

TEST_F(PhonebookTest, EnterCompletesOneWordAtATime) {
    PhoneBookWindow* f = StartWith(Names(People));
    QTest::keyClicks(Child<QLineEdit>(f, "ResidentName"), "john s");
    ASSERT_EQ(Child<QLabel>(f, "detailsrname")->text(), "JOHN SMITH");
    // Setting the text directly is looked up like typing, so the card goes to the first name with
    // JO. That is why JOHN SMITH has to be put back by hand next.
    Child<QLineEdit>(f, "ResidentName")->setText("JO");
    ASSERT_EQ(Child<QLabel>(f, "detailsrname")->text(), "JOHN ADAMS");
    // With JOHN SMITH on the card:
    f->Session().State.CurrentIndex = 3;
    f->ShowCard(3);
    struct Step {
        const char* before;
        const char* after;
    };
    // Enter extends the text to the end of the current word of the name on the card. JO becomes
    // JOHN and stops at the space; JOHN has its word complete and stays; with the space typed, the
    // next word SMITH is added; the full name has nothing left to add.
    for (Step s : {Step{"JO", "JOHN"}, Step{"JOHN", "JOHN"}, Step{"JOHN ", "JOHN SMITH"},
                   Step{"JOHN SMITH", "JOHN SMITH"}}) {
        SCOPED_TRACE(s.before);
        // Set quietly, because a lookup of JO or JOHN would bring up JOHN ADAMS, and Enter would
        // then complete from the wrong card.
        f->SetResidentNameQuietly(s.before);
        // The Enter of the step before looked up its result and may have changed the card, so it
        // is shown again for each step.
        f->ShowCard(3);
        QTest::keyClick(Child<QLineEdit>(f, "ResidentName"), Qt::Key_Return);
        EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->text(), s.after);
        // The caret goes to the end with nothing selected, so the user can type on without
        // replacing the completed word.
        EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->cursorPosition(),
                  Child<QLineEdit>(f, "ResidentName")->text().size());
        EXPECT_FALSE(Child<QLineEdit>(f, "ResidentName")->hasSelectedText());
    }
    // The completed text is looked up.
    EXPECT_EQ(f->Session().State.CurrentIndex, 3);
}

// Qt counts a minimised window as visible, so it takes both flags to tell the three outcomes
// apart.
TEST_F(PhonebookTest, EscapeFollowsTheEscapeAction) {
    struct Case {
        const char* label;
        const char* button;
        bool visible;
        bool minimised;
    };
    for (Case c : {Case{"close", "closeaction", false, false},
                   Case{"minimize", "minimizeaction", true, true},
                   Case{"none", "noneaction", true, false}}) {
        SCOPED_TRACE(c.label);
        PhoneBookWindow* f = StartWith(Names(People));
        // Choosing the button in the preferences dialog is enough for the next Escape; nothing is
        // saved or reloaded in between.
        Child<QRadioButton>(Preferences(), c.button)->setChecked(true);
        QTest::keyClicks(Child<QLineEdit>(f, "ResidentName"), "sm");
        QTest::keyClick(Child<QLineEdit>(f, "ResidentName"), Qt::Key_Escape);
        EXPECT_EQ(f->isVisible(), c.visible);
        EXPECT_EQ(f->isMinimized(), c.minimised);
        EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->text(), "SM");
        windows.reset();
    }
}

// ---- lists ----

TEST_F(PhonebookTest, CtrlDigitsSwitchToTheFirstNineLists) {
    const std::string one = WriteList("one.qln", ListingsImage(Names({"ADAMS", "BAKER"})));
    const std::string two = WriteList("two.qln", ListingsImage(Names({"YOUNG"})));
    WriteCatalogue({{"One", one}, {"Two", two}});
    PhoneBookWindow* f = Start();
    ASSERT_EQ(Child<QMenu>(f, "CityPopup")->actions().size(), 2);
    // Selects BAKER first, so that a switch would show up as a lost selection and an emptied edit.
    QTest::keyClick(Child<QLineEdit>(f, "ResidentName"), Qt::Key_Down);
    // There is no third list, so the key must change nothing.
    QTest::keyClick(Child<QLineEdit>(f, "ResidentName"), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(f->Session().ListFile(), one);
    EXPECT_EQ(f->Session().State.CurrentIndex, 1);
    EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->text(), "BAKER");

    QTest::keyClick(Child<QLineEdit>(f, "ResidentName"), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(f->Session().ListFile(), two);
    // Positions count from 0 while the keys count from 1: Ctrl+2 opens entry 1.
    EXPECT_EQ(f->Session().ListPosition, 1);
    EXPECT_EQ(Child<QLabel>(f, "currentlist")->text(), "Two");
    EXPECT_EQ(Child<QLabel>(f, "currentlist")->toolTip(), "Two: 1 Listings");
    EXPECT_EQ(Rows(f), QStringList{"YOUNG"});
    EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->text(), QString());

    QTest::keyClick(Child<QLineEdit>(f, "ResidentName"), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(f->Session().ListFile(), one);
    EXPECT_EQ(Child<QLabel>(f, "currentlist")->text(), "One");
    EXPECT_EQ(Rows(f), (QStringList{"ADAMS", "BAKER"}));
    // Coming back starts at the first listing; the BAKER selected before the switch is not
    // remembered.
    EXPECT_EQ(f->Session().State.CurrentIndex, 0);
    EXPECT_EQ(Child<QLabel>(f, "detailsrname")->text(), "ADAMS");
    EXPECT_TRUE(messages.empty());
}

// Ctrl and a digit key of the main row switch lists by the physical key, on
// every layout: on a French one the key of 2 types "é" and "2" only with
// Shift. The digits of the numeric keypad switch nothing.
TEST_F(PhonebookTest, CtrlDigitsAreThePhysicalKeysOfTheMainRow) {
    const std::string one = WriteList("one.qln", ListingsImage(Names({"ADAMS"})));
    const std::string two = WriteList("two.qln", ListingsImage(Names({"YOUNG"})));
    WriteCatalogue({{"One", one}, {"Two", two}});
    // The key is what the layout makes of the press and the scan code says which physical key it
    // was. The two differ on the French layout, where the code is still that of the 2.
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode; // as X11 and Wayland report it
        QString text;
        std::string list; // the list open afterwards
    };
    // The first two cases share scan code 11 and must do the same, although the second has no
    // digit in its key or text. The keypad case has the same key as the first and must do nothing,
    // so the key value alone cannot decide.
    const Case cases[] = {
        {"the key of 2 on a US layout", Qt::Key_2, Qt::ControlModifier, 11, "2", two},
        {"the key of 2 on a French layout", Qt::Key_Eacute, Qt::ControlModifier, 11,
         QString::fromUtf8("\xC3\xA9"), two},
        {"the keypad's 2", Qt::Key_2, Qt::ControlModifier | Qt::KeypadModifier, 88, "2", one},
        {"the key of Q", Qt::Key_Q, Qt::ControlModifier, 24, "q", one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhoneBookWindow* f = Start();
        QLineEdit* edit = Child<QLineEdit>(f, "ResidentName");
        // Built by hand so that it can carry a scan code. The two zeros after it are the native
        // virtual key and the native modifiers, which are left out.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0, c.text);
        QApplication::sendEvent(edit, &press);
        EXPECT_EQ(f->Session().ListFile(), c.list);
        // Just a switch has to swallow the character; on the French layout it would otherwise have
        // been an accented letter in the edit.
        if (c.list == two) {
            EXPECT_EQ(edit->text(), QString()); // no character was typed
        }
        windows.reset();
    }
}

TEST_F(PhonebookTest, SwitchingToAMissingListClosesIt) {
    const std::string one = WriteList("one.qln", ListingsImage(Names(People)));
    // The file of the second entry is not written anywhere, so the entry is in the popup but
    // cannot be opened.
    WriteCatalogue({{"One", one}, {"Gone", dir.File("gone.qln")}});
    PhoneBookWindow* f = Start();
    // Moves the last match to SMITH, 5, so that finding 0 after the failed switch shows that the
    // old list's search state was dropped.
    QTest::keyClicks(Child<QLineEdit>(f, "ResidentName"), "s");
    // The old list is not kept when the new one fails to open: what follows is the state of having
    // no list at all.
    Child<QMenu>(f, "CityPopup")->actions().at(1)->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error loading list! File doesn't exist");
    EXPECT_TRUE(ListingButtonsDisabled(f));
    EXPECT_EQ(Child<QLabel>(f, "currentlist")->text(), QString());
    EXPECT_EQ(Child<QLabel>(f, "currentlist")->toolTip(), QString());
    EXPECT_EQ(Child<QListWidget>(f, "ResidentList")->count(), 0);
    EXPECT_EQ(Child<QLabel>(f, "detailsrname")->text(), QString());
    EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->text(), QString());
    EXPECT_EQ(f->Session().State.LastMatch, 0);
    // Typing on the closed list finds nothing and reads nothing.
    QTest::keyClicks(Child<QLineEdit>(f, "ResidentName"), "s");
    // Still just the message of the failed switch; the lookup on the closed list must not add one.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(Child<QListWidget>(f, "ResidentList")->count(), 0);

    // Back to a real list through the popup.
    Child<QMenu>(f, "CityPopup")->actions().at(0)->trigger();
    EXPECT_TRUE(ListingButtonsEnabled(f));
    EXPECT_EQ(Child<QListWidget>(f, "ResidentList")->count(), static_cast<int>(People.size()));
}

TEST_F(PhonebookTest, AFailedRefillIsReadAgainNextTime) {
    PhoneBookWindow* f = StartWith(Numbered(30));
    {
        // The file stays as it is; its reads fail.
        testsupport::FileFault unreadable([](const testsupport::FileCall& call) {
            // Fails reads with an input error and lets the other calls pass. The fault ends with
            // the block, so the later refill finds the file readable.
            return call.call == testsupport::Call::Read ? EIO : 0;
        });
        // The failure inside the refill ends up as one message on the desktop and does not leave
        // this call.
        ui::Guarded(desktop, [f] { f->RefillNameWindow(); });
    }
    EXPECT_EQ(messages.size(), 1u);
    // The rows are gone after the failure; the old ones are not left standing as if they had been
    // read.
    EXPECT_EQ(Child<QListWidget>(f, "ResidentList")->count(), 0);
    // The top index has not changed, and an update in that state normally reads no rows. It must
    // read them here, so the failed refill may not count as done.
    f->UpdateNameWindow();
    EXPECT_EQ(Child<QListWidget>(f, "ResidentList")->count(), 18);
}

TEST_F(PhonebookTest, AltKeysOpenThePopupsAndFocusComesBack) {
    PhoneBookWindow* f = StartWith(Names(People));
    struct Case {
        Qt::Key key;
        QMenu* popup;
    };
    for (Case c : {Case{Qt::Key_O, Child<QMenu>(f, "filepopup")},
                   Case{Qt::Key_S, Child<QMenu>(f, "searchpopup")},
                   Case{Qt::Key_U, Child<QMenu>(f, "helppopup")},
                   Case{Qt::Key_L, Child<QMenu>(f, "CityPopup")}}) {
        SCOPED_TRACE(c.popup->objectName().toStdString());
        f->activateWindow();
        // Shortcuts work in the active window, so the window has to be active before the key is
        // sent. Each pass makes sure of it again, since a popup was open in the one before.
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        QTest::keyClick(Child<QLineEdit>(f, "ResidentName"), c.key, Qt::AltModifier);
        // A button's shortcut presses it visibly first, then clicks.
        for (int i = 0; i < 200 && !c.popup->isVisible(); ++i)
            QTest::qWait(5);
        // The loop above gives the popup about a second to appear, so a shortcut that does nothing
        // fails here and does not hang the test.
        EXPECT_TRUE(c.popup->isVisible());
        c.popup->close();
        EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(f, "ResidentName"));
    }
    EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->text(), QString()); // no letter reached the edit
}

// ---- mouse ----

TEST_F(PhonebookTest, AClickSelectsTheRowUnderIt) {
    // 100 listings, the window at 1 with listing 18 in its last row; or 5
    // listings with B 04 looked up.
    struct Case {
        const char* label;
        int listings;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int row; // -1: below the rows
        int current;
        int marked;
        const char* name;
    };
    // With the top at 1 row r shows listing r + 1: row 3 is B 04, row 5 is B 06 and row 17 is E
    // 18. Ctrl must not unmark the row that is already marked, and the right button selects like
    // the left.
    const std::vector<Case> cases = {
        {"a row", 100, Qt::LeftButton, {}, 3, 4, 3, "B 04"},
        {"another button", 100, Qt::RightButton, {}, 5, 6, 5, "B 06"},
        {"ctrl on the marked row", 100, Qt::LeftButton, Qt::ControlModifier, 17, 18, 17, "E 18"},
        {"ctrl on another row", 100, Qt::LeftButton, Qt::ControlModifier, 2, 3, 2, "A 03"},
        {"below the rows", 5, Qt::LeftButton, {}, -1, 4, 4, "B 04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PhoneBookWindow* f = StartWith(Numbered(c.listings));
        if (c.listings == 100) {
            // Page down goes to 17 with the top still 0; one more Down gives 18 and moves the top
            // to 1.
            QTest::keyClick(Child<QLineEdit>(f, "ResidentName"), Qt::Key_PageDown);
            QTest::keyClick(Child<QLineEdit>(f, "ResidentName"), Qt::Key_Down);
        } else {
            QTest::keyClicks(Child<QLineEdit>(f, "ResidentName"), "b");
        }
        QListWidget* list = Child<QListWidget>(f, "ResidentList");
        // For the case below the rows, a point 5 pixels above the lower edge, which five rows do
        // not reach.
        const QPoint at = c.row >= 0 ? list->visualItemRect(list->item(c.row)).center()
                                     : QPoint(20, list->viewport()->height() - 5);
        QTest::mouseClick(list->viewport(), c.button, c.modifiers, at);
        EXPECT_EQ(f->Session().State.CurrentIndex, c.current);
        EXPECT_EQ(f->MarkedRow(), c.marked);
        // A click below the rows also fills in the current name: the edit held just the typed B
        // and now shows B 04.
        EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->text(), c.name);
        EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->selectedText(), c.name);
        EXPECT_EQ(Child<QLabel>(f, "detailsrname")->text(), c.name);
        EXPECT_EQ(f->Session().State.TopIndex, c.listings == 100 ? 1 : 0);
        windows.reset();
    }

    // A drag from a row leaves the mark on the row that was pressed.
    PhoneBookWindow* f = StartWith(Numbered(10));
    QListWidget* list = Child<QListWidget>(f, "ResidentList");
    const QPoint from = list->visualItemRect(list->item(1)).center();
    const QPoint to = list->visualItemRect(list->item(4)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
    // No button caused this event but the left one is held, and that makes it a drag and not a
    // plain move.
    QMouseEvent move(QEvent::MouseMove, to, list->viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, to);
    // Listing 1 was pressed and the button was let go over 4; neither the selection nor the mark
    // may follow the pointer.
    EXPECT_EQ(f->Session().State.CurrentIndex, 1);
    EXPECT_EQ(f->MarkedRow(), 1);
}

// A touchpad turns the wheel in small steps: they add up to one listing per
// notch of 120, and a fast turn of several notches moves as many listings.
TEST_F(PhonebookTest, TheWheelMovesOneListingPerNotchOfAngle) {
    struct Case {
        const char* what;
        std::vector<int> deltas;
        int32_t current; // from listing 50
    };
    // Ten steps of 12 make one notch, nine make 108 and move nothing. When the direction turns,
    // the collected -100 is dropped, so three steps of 40 give a full notch up; added to the old
    // sum they would come to 20 and move nothing. In the last case 60 + 60 is a notch and the
    // third 60 is left over.
    const Case cases[] = {
        {"ten small steps down", std::vector<int>(10, -12), 51},
        {"nine small steps", std::vector<int>(9, -12), 50},
        {"three notches at once", {-360}, 53},
        {"a turn back starts afresh", {-100, 40, 40, 40}, 49},
        {"up", {60, 60, 60}, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhoneBookWindow* f = StartWith(Numbered(100));
        // Sets the position directly, in the middle of the list and of the window, so that there
        // is room to move both ways.
        f->Session().State.CurrentIndex = 50;
        f->Session().State.TopIndex = 45;
        f->UpdateNameWindow();
        QWidget* target = Child<QListWidget>(f, "ResidentList")->viewport();
        for (int delta : c.deltas) {
            // Just the angle is given and the pixel distance is left empty. A negative angle turns
            // towards the user, which moves down the list.
            QWheelEvent event(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(target, &event);
        }
        EXPECT_EQ(f->Session().State.CurrentIndex, c.current);
        windows.reset();
    }
}

TEST_F(PhonebookTest, TheWheelMovesOneListingUnlessBusy) {
    PhoneBookWindow* f = StartWith(Numbered(100));
    // Sends one turn over the rows and returns whether it was accepted; Qt passes a wheel event
    // that is not accepted on to the parent widget.
    auto wheel = [f](int delta) {
        QWidget* target = Child<QListWidget>(f, "ResidentList")->viewport();
        QPoint at(10, 10);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(wheel(-120));
    EXPECT_TRUE(wheel(-120));
    EXPECT_EQ(f->Session().State.CurrentIndex, 2);
    EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->text(), "A 02");
    EXPECT_TRUE(wheel(120));
    EXPECT_EQ(f->Session().State.CurrentIndex, 1);

    // The visible panel is what makes the window busy. The wheel is then still accepted, so the
    // turn goes no further, but the selection stays at 1 in both directions.
    Child<ui::BusyPanel>(f, "busypanel")->show();
    EXPECT_TRUE(wheel(-120));
    EXPECT_EQ(f->Session().State.CurrentIndex, 1);
    EXPECT_TRUE(wheel(120));
    EXPECT_EQ(f->Session().State.CurrentIndex, 1);
    // Hidden again, since the last part expects the wheel to work.
    Child<ui::BusyPanel>(f, "busypanel")->hide();

    // Elsewhere (over the card) the window's own wheel handler answers.
    QPoint at(400, 250);
    QWheelEvent event(at, f->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the window itself and not to the list, so the list's handling plays no part; the
    // selection goes from 1 to 2.
    QApplication::sendEvent(f, &event);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_EQ(f->Session().State.CurrentIndex, 2);
}

} // namespace
