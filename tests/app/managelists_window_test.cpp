// Manage Lists opened from the real main window's Options popup, in a
// temporary application folder: the main window hides while the dialog is
// open, and every way of closing the dialog runs the start-up sequence again.
#include "app/phonebookwindow.h"
#include "app/program.h"
#include "app/singleinstance.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/forms/changeorderdialog.h"
#include "catalogue/forms/managelistsdialog.h"
#include "catalogue/forms/removelistdialog.h"
#include "gui_support/modal.h"
#include "gui_support/widgets.h"
#include "platform/desktop/realdesktop.h"
#include "prefs/forms/preferencesdialog.h"
#include "store/listformat.h"
#include "support/listimage.h"
#include "support/recordingdesktop.h"
#include "support/tempdir.h"
#include "ui/toolkit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::AnswerNextModal;
using testsupport::Child;

using testsupport::ListImage;

// Sends a press and a release to the middle of the widget. When the button's handler runs a modal
// dialog, this call returns only after that dialog has closed, so its answer has to be queued with
// AnswerNextModal before the click.
void Click(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// A test writes its files first, with ThreeLists or by hand, and then calls Start, because
// creating the windows already reads the folder. After that it drives the widgets by object name
// and compares what the recording desktop collected in messages.
class ManageFromMainWindow : public ::testing::Test {
protected:
    // The main window is hidden while the dialog is open, so closing the dialog can close the last
    // visible window. With Qt's default setting that would quit the QApplication which the other
    // tests still use.
    void SetUp() override { QApplication::setQuitOnLastWindowClosed(false); }
    void TearDown() override {
        // A test that an ASSERT ended early can leave an answer queued whose lambda refers to that
        // test's locals and windows. It is dropped before the windows go, so that it cannot fire
        // in the next test.
        testsupport::CancelPendingAnswers();
        windows.reset();
    }

    // Lists A, B and C with one, two and three listings.
    void ThreeLists() {
        // Entries are collected in the order of the lists below, so A becomes entry 0 of the
        // catalogue, which is the startup list.
        std::vector<catalogue::CatalogueEntry> entries;
        const std::vector<std::vector<std::string>> lists = {
            {"ANNE"}, {"BOB", "BRUCE"}, {"CAROL", "CLIVE", "CORA"}};
        for (const auto& names : lists) {
            // The first letter of the first name names both the list and its file: ANNE gives list
            // A in A.qln, and CAROL gives C in C.qln.
            const std::string name(1, names[0][0]);
            const std::string file = dir.File(name + ".qln");
            testsupport::WriteBytes(file, ListImage(names));
            entries.push_back({name, file});
        }
        // Replaces the whole catalogue, so a loop that calls ThreeLists again also undoes the
        // catalogue its last pass left behind.
        testsupport::WriteBytes(CatalogueFile(), catalogue::EncodeCatalogue(entries));
    }

    std::string CatalogueFile() const { return dir.File("ListDefs.dat"); }

    // The windows, and the start-up sequence run in the test's folder.
    PhoneBookWindow* Start() {
        // The windows own themselves through this pointer; main and manage merely point into them.
        // After windows.reset() both dangle until the next Start sets them again.
        windows = CreateProgramWindows(desktop, dir.Path());
        main = windows.get();
        // The dialog is found as a child of the main window, so it exists from the start and the
        // same object is shown each time Manage Lists opens.
        manage = main->findChild<ManageListsDialog*>();
        // The first tick loads the preferences. Waiting for it here, and then dropping the
        // messages of the first start-up, lets a test count just the messages that its own actions
        // cause.
        WaitForTimer1();
        messages.clear();
        return main;
    }

    // Lets the one-shot timer tick, if it is armed.
    void WaitForTimer1() {
        // Turns the event loop in steps of 10 ms, for about 5 seconds at most. A timer that is
        // already off ends the loop at once, and one that is still running after the last step is
        // not reported here, so a test that cares checks isActive itself.
        for (int i = 0; i < 500 && Child<QTimer>(main, "Timer1")->isActive(); ++i)
            QTest::qWait(10);
    }

    // Triggers the menu's action without opening the popup. The call comes back with the dialog
    // still on the screen, unlike the dialogs opened from Manage Lists, which need a queued
    // answer.
    void OpenManageLists() { Child<QAction>(main, "MenuItem1")->trigger(); }

    // The dialog's outer frame sits in the middle of the main window's.
    void ExpectCentredOverMain() const { ExpectCentred(manage, main); }
    // One pixel of difference is allowed because QRect::center() rounds to whole pixels. An owner
    // 400 wide at 0 has its centre at 199; a dialog 301 wide placed at 50 has its centre at 200,
    // which is as central as it can be.
    static void ExpectCentred(QWidget* dialog, QWidget* owner) {
        const QPoint offset = dialog->frameGeometry().center() - owner->frameGeometry().center();
        EXPECT_LE(std::abs(offset.x()), 1) << offset.x();
        EXPECT_LE(std::abs(offset.y()), 1) << offset.y();
    }

    // This and ListingButtonsDisabled are not opposites: with some buttons on and others off both
    // return false, so a half-updated toolbar fails whichever of the two a test expects.
    bool ListingButtonsEnabled() const {
        return Child<QToolButton>(main, "addbtn")->isEnabled() &&
               Child<QToolButton>(main, "editbtn")->isEnabled() &&
               Child<QToolButton>(main, "deletebtn")->isEnabled() &&
               Child<QToolButton>(main, "searchbtn")->isEnabled();
    }
    bool ListingButtonsDisabled() const {
        return !Child<QToolButton>(main, "addbtn")->isEnabled() &&
               !Child<QToolButton>(main, "editbtn")->isEnabled() &&
               !Child<QToolButton>(main, "deletebtn")->isEnabled() &&
               !Child<QToolButton>(main, "searchbtn")->isEnabled();
    }

    // Reads the captions in the order shown. The first list's caption carries the suffix "
    // (Startup List)", so comparing the result checks the order and the marking together.
    std::vector<std::string> TopNodes() const {
        std::vector<std::string> nodes;
        for (int i = 0; i < Child<QTreeWidget>(manage, "treelist")->topLevelItemCount(); ++i)
            nodes.push_back(
                ui::ToBytes(Child<QTreeWidget>(manage, "treelist")->topLevelItem(i)->text(0)));
        return nodes;
    }

    PreferencesDialog* Preferences() const { return main->findChild<PreferencesDialog*>(); }

    // Declared ahead of the windows, like the desktop, so that the folder and the message recorder
    // outlive them: members are destroyed in reverse order.
    testsupport::TempDir dir;
    testsupport::RecordingDesktop desktop;
    // The messages shown, in order.
    std::vector<std::string>& messages = desktop.messages;
    std::unique_ptr<PhoneBookWindow> windows;
    PhoneBookWindow* main = nullptr;
    ManageListsDialog* manage = nullptr;
};

// One way for the user or the window system to close Manage Lists. The title goes into the failure
// trace, as the same checks run for each way.
struct CloseWay {
    const char* title;
    std::function<void(ManageListsDialog*)> close;
};

// The close box way closes the native window, as a window manager would, and not the widget. Since
// windowHandle() is null until the dialog has a native window, the dialog must have been shown
// before that way is used.
const CloseWay CloseWays[] = {
    {"close button", [](ManageListsDialog* m) { Click(Child<QPushButton>(m, "closebtn")); }},
    {"escape",
     [](ManageListsDialog* m) {
         // The key goes to the tree inside the dialog and not to the dialog itself, so this also
         // shows that the tree lets Escape through to its parent.
         QTest::keyClick(Child<QTreeWidget>(m, "treelist"), Qt::Key_Escape);
     }},
    {"close box", [](ManageListsDialog* m) { m->windowHandle()->close(); }},
    {"close", [](ManageListsDialog* m) { m->close(); }},
};

// A second start while Manage Lists is open brings up the window the user is
// working in: the dialog, restored from minimised, or a dialog open over it;
// the main window stays hidden.
TEST_F(ManageFromMainWindow, ASecondStartBringsUpTheWindowTheUserWorksIn) {
    ThreeLists();
    Start();
    OpenManageLists();
    manage->showMinimized();
    QApplication::processEvents();
    // Hides the fixture's recording desktop inside this test. The windows keep the recorder they
    // were made with; just the search for a running copy goes through the real desktop.
    platform::RealDesktop desktop;
    // The running copy that is found is this very process, whose dialog is minimised at this
    // moment.
    EXPECT_TRUE(FindRunningCopy(desktop));
    QApplication::processEvents();
    EXPECT_FALSE(manage->isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(manage));
    EXPECT_FALSE(main->isVisible());

    // Filled in by the answer below. It is checked for null at the end, because if no dialog
    // opened the lambda would not run and its expectations would pass unnoticed.
    QWidget* activeThen = nullptr;
    AnswerNextModal([&](QDialog* d) {
        manage->activateWindow(); // the user went back to the window beneath
        EXPECT_TRUE(FindRunningCopy(desktop));
        QApplication::processEvents();
        activeThen = QApplication::activeWindow();
        EXPECT_EQ(activeThen, d);
        // The dialog has to be closed from inside the answer, otherwise the click on installbtn
        // that opened it would not return.
        Click(Child<QPushButton>(d, "cancelbtn"));
    });
    Click(Child<QPushButton>(manage, "installbtn"));
    EXPECT_NE(activeThen, nullptr);
    EXPECT_FALSE(main->isVisible());
}

TEST_F(ManageFromMainWindow, OptionsItemHidesTheMainWindowAndShowsTheTree) {
    ThreeLists();
    Start();
    OpenManageLists();
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(manage->isVisible());
    ExpectCentredOverMain();
    EXPECT_EQ(TopNodes(), (std::vector<std::string>{"A (Startup List)", "B", "C"}));
    // Item 2 is list C, and its second child line holds the number of listings: CAROL, CLIVE and
    // CORA make 3.
    EXPECT_EQ(
        ui::ToBytes(Child<QTreeWidget>(manage, "treelist")->topLevelItem(2)->child(1)->text(0)),
        "3 Listings");
    EXPECT_TRUE(messages.empty());
}

// Every way of closing runs the start-up sequence once: with an empty
// catalogue each run says so once.
TEST_F(ManageFromMainWindow, EveryWayOfClosingRestartsTheMainWindowOnce) {
    // An empty catalogue makes a start-up run visible: one run shows one message, so two runs
    // after a single close would show two.
    testsupport::WriteBytes(CatalogueFile(), "");
    Start();
    for (const CloseWay& way : CloseWays) {
        SCOPED_TRACE(way.title);
        messages.clear();
        OpenManageLists();
        ASSERT_TRUE(manage->isVisible());
        ExpectCentredOverMain();
        way.close(manage);
        QApplication::processEvents();
        EXPECT_FALSE(manage->isVisible());
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(messages, std::vector<std::string>{"No lists to load!"});
        // The restart arms the one-shot timer again. Waiting for its tick before the next pass
        // matters, as a timer still running from this pass would make the same check succeed there
        // without a restart.
        EXPECT_TRUE(Child<QTimer>(main, "Timer1")->isActive());
        WaitForTimer1();
    }
}

// After the close the card shows no listing of a list that is no longer
// open: the startup list is blank or missing, or there is no list at all.
TEST_F(ManageFromMainWindow, CloseOnAListWithoutListingsEmptiesTheCard) {
    // In each case A is open with ANNE on the card, and the catalogue is then exchanged while the
    // dialog is open, so the close finds something other than what was loaded.
    struct Case {
        const char* what;
        std::function<std::string()> catalogue; // ListDefs.dat at the close
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"blank startup list",
         [this] {
             // The blank image is a proper list file with no listings. It opens without a message,
             // which is why this case expects none, unlike the missing file below.
             testsupport::WriteBytes(dir.File("blank.qln"), store::BlankFileImage());
             return catalogue::EncodeCatalogue({{"Blank", dir.File("blank.qln")}});
         },
         {}},
        {"missing startup list",
         [this] {
             return catalogue::EncodeCatalogue({{"Gone", dir.File("gone.qln")}});
         },
         {"Error loading list! File doesn't exist"}},
        {"no lists", [] { return std::string(); }, {"No lists to load!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThreeLists();
        Start();
        // Makes sure the card was filled beforehand; otherwise the check for empty labels would
        // prove nothing.
        ASSERT_EQ(ui::ToBytes(Child<QLabel>(main, "detailsrname")->text()), "ANNE");
        OpenManageLists();
        testsupport::WriteBytes(CatalogueFile(), c.catalogue());
        Click(Child<QPushButton>(manage, "closebtn"));
        EXPECT_EQ(messages, c.shown);
        for (const char* label : {"detailsrname", "detailsrtype", "detailsrphone", "detailsrnotes"})
            EXPECT_EQ(Child<QLabel>(main, label)->text(), QString()) << label;
        // The next pass rewrites the list files and the catalogue, so the windows that have them
        // open go first.
        windows.reset();
    }
}

TEST_F(ManageFromMainWindow, RemovingEveryListLeavesNoListsToLoad) {
    ThreeLists();
    Start();
    OpenManageLists();
    // The remove dialog is there before it is first shown, so its box can be cleared here, ahead
    // of the removals.
    Child<QCheckBox>(main->findChild<RemoveListDialog*>(), "FileCheckBox")->setChecked(false);
    // One removal per list, and no more: a removal that fails ends the test.
    for (int left = 3; Child<QTreeWidget>(manage, "treelist")->topLevelItemCount() > 0; --left) {
        // The counter runs 3, 2, 1 for the three removals. If one fails, the tree still has an
        // item when the counter reaches 0, and the test ends here instead of looping without end.
        ASSERT_GT(left, 0) << "a list was not removed";
        Child<QTreeWidget>(manage, "treelist")
            ->setCurrentItem(Child<QTreeWidget>(manage, "treelist")->topLevelItem(0));
        AnswerNextModal([this](QDialog* d) {
            ExpectCentred(d, manage); // also when shown before
            Click(Child<QPushButton>(main->findChild<RemoveListDialog*>(), "YesBtn"));
        });
        Click(Child<QPushButton>(manage, "removebtn"));
    }
    // Checked before the dialog closes: the removals themselves bring the catalogue to this state,
    // not the close.
    EXPECT_EQ(testsupport::ReadBytes(CatalogueFile()), "");
    EXPECT_FALSE(main->isVisible());
    Click(Child<QPushButton>(manage, "closebtn"));

    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(messages, std::vector<std::string>{"No lists to load!"});
    EXPECT_TRUE(ListingButtonsDisabled());
    EXPECT_TRUE(Child<QToolButton>(main, "filebtn")->isEnabled() &&
                Child<QToolButton>(main, "helpbtn")->isEnabled());
    EXPECT_EQ(Child<QLabel>(main, "currentlist")->text(), QString());
    EXPECT_EQ(Child<QLabel>(main, "currentlist")->toolTip(), QString());
    EXPECT_EQ(Child<QListWidget>(main, "ResidentList")->count(), 0);
    EXPECT_TRUE(Child<QMenu>(main, "CityPopup")->actions().isEmpty());
}

// After Close the main window opens entry 0 of the catalogue as it is then,
// whatever list was current before.
TEST_F(ManageFromMainWindow, CloseOpensTheStartupList) {
    // A switchTo of -1 leaves the startup list current. Other values are positions in the
    // catalogue and in the list popup, so 1 is B and 2 is C.
    struct Case {
        const char* title;
        bool moveThirdToTop; // Change Order, saved
        int switchTo;        // the list made current before Manage Lists
        std::string list;
        std::string hint;
        std::vector<std::string> rows;
    } cases[] = {
        {"third moved to the top", true, -1, "C", "C: 3 Listings", {"CAROL", "CLIVE", "CORA"}},
        {"another list was current", false, 1, "A", "A: 1 Listings", {"ANNE"}},
        {"moved and another current", true, 2, "C", "C: 3 Listings", {"CAROL", "CLIVE", "CORA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ThreeLists();
        Start();
        if (c.switchTo >= 0) {
            Child<QMenu>(main, "CityPopup")->actions()[c.switchTo]->trigger();
            // Moves the selection off the first listing; B has two listings and C three, so index
            // 1 exists in both. Without this the later checks for index 0 could pass with a
            // selection that was simply left alone.
            main->Session().State.CurrentIndex = 1;
            main->UpdateNameWindow();
            main->SelectCurrent();
        }
        const QString typed = Child<QLineEdit>(main, "ResidentName")->text();
        OpenManageLists();
        if (c.moveThirdToTop) {
            AnswerNextModal([this](QDialog*) {
                ChangeOrderDialog* f = main->findChild<ChangeOrderDialog*>();
                // Row 2 is C. Two moves up turn A, B, C into A, C, B and then C, A, B, and the
                // startup mark passes to C.
                Child<QListWidget>(f, "orderlist")->setCurrentRow(2);
                Click(Child<QPushButton>(f, "upbtn"));
                Click(Child<QPushButton>(f, "upbtn"));
                Click(Child<QPushButton>(f, "savebtn"));
            });
            Click(Child<QPushButton>(manage, "orderbtn"));
            EXPECT_EQ(TopNodes(), (std::vector<std::string>{"C (Startup List)", "A", "B"}));
        }
        Click(Child<QPushButton>(manage, "closebtn"));

        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(manage->isVisible());
        EXPECT_EQ(ui::ToBytes(Child<QLabel>(main, "currentlist")->text()), c.list);
        EXPECT_EQ(ui::ToBytes(Child<QLabel>(main, "currentlist")->toolTip()), c.hint);
        // The list's name is also the stem of its file, so this shows that the file really changed
        // and not just the caption.
        EXPECT_EQ(main->Session().ListFile(), dir.File(c.list + ".qln"));
        EXPECT_TRUE(ListingButtonsEnabled());
        std::vector<std::string> rows;
        for (int r = 0; r < Child<QListWidget>(main, "ResidentList")->count(); ++r)
            rows.push_back(ui::ToBytes(Child<QListWidget>(main, "ResidentList")->item(r)->text()));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(ui::ToBytes(Child<QLabel>(main, "detailsrname")->text()), c.rows[0]);
        EXPECT_EQ(main->Session().State.CurrentIndex, 0);
        EXPECT_EQ(main->Session().State.TopIndex, 0);
        EXPECT_EQ(main->MarkedRow(), 0);
        EXPECT_EQ(Child<QMenu>(main, "CityPopup")->actions().size(), 3);
        // This asks for the focus inside the window, which holds even when the window system has
        // not made the window active.
        EXPECT_EQ(main->focusWidget(), Child<QLineEdit>(main, "ResidentName"));
        EXPECT_EQ(Child<QLineEdit>(main, "ResidentName")->text(), typed);
        windows.reset();
    }
}

TEST_F(ManageFromMainWindow, CloseReadsThePreferencesAgain) {
    ThreeLists();
    Start();
    ASSERT_TRUE(Child<QRadioButton>(Preferences(), "closeaction")->isChecked());
    OpenManageLists();
    // A name line is followed by its value line. The three values are the opposites of, or differ
    // from, the defaults, so each check below can tell a fresh read from a value that was kept.
    testsupport::WriteBytes(dir.File("Pref.dat"),
                            "AUTO-CONVERT\r\nNO\r\nESCAPEACTION\r\nNONE\r\nLOCAL DIAL\r\nYES\r\n");
    EXPECT_FALSE(Child<QTimer>(main, "Timer1")->isActive());
    // The new file is already there, but nothing reads it while the dialog is open: the old choice
    // still stands.
    EXPECT_TRUE(Child<QRadioButton>(Preferences(), "closeaction")->isChecked());
    // Closing arms the timer and the timer's tick does the reading, so the new values are checked
    // only after the wait.
    Click(Child<QPushButton>(manage, "closebtn"));
    EXPECT_TRUE(Child<QTimer>(main, "Timer1")->isActive());
    WaitForTimer1();
    EXPECT_FALSE(Child<QTimer>(main, "Timer1")->isActive());
    EXPECT_TRUE(Child<QRadioButton>(Preferences(), "noneaction")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(Preferences(), "autoconvertbox")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(Preferences(), "localdialbox")->isChecked());
    EXPECT_TRUE(messages.empty());
}

TEST_F(ManageFromMainWindow, UnreadableCatalogueAtOpenGivesTheMainWindowBack) {
    ThreeLists();
    Start();
    std::remove(CatalogueFile().c_str());
    // A folder with the file's name makes reading fail for whoever runs the test; taking away read
    // permission would not stop the superuser.
    QDir().mkdir(ui::FromBytes(CatalogueFile()));
    OpenManageLists();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(manage->isVisible());
    // The size is asserted, not just expected, because the next line reads messages[0].
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("ListDefs.dat"), std::string::npos) << messages[0];
    // The main window goes on with the list it had.
    EXPECT_EQ(ui::ToBytes(Child<QLabel>(main, "currentlist")->text()), "A");
    EXPECT_TRUE(ListingButtonsEnabled());
}

TEST_F(ManageFromMainWindow, UnreadableCatalogueAtCloseGivesTheMainWindowBack) {
    ThreeLists();
    Start();
    OpenManageLists();
    // The dialog opened normally here and the catalogue goes bad afterwards, so the failure falls
    // into the start-up sequence of the close. The main window must come back even though that
    // sequence cannot finish.
    std::remove(CatalogueFile().c_str());
    QDir().mkdir(ui::FromBytes(CatalogueFile()));
    Click(Child<QPushButton>(manage, "closebtn"));
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(manage->isVisible());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("ListDefs.dat"), std::string::npos) << messages[0];
}

// A failure told after one of the list dialogs closed, while the main window
// is hidden, is told over Manage Lists: a message box of its own would be the
// program's last window, and closing it would end the program.
TEST_F(ManageFromMainWindow, AFailureAfterAListDialogIsToldOverManageLists) {
    ThreeLists();
    // With the real desktop a failure opens an actual message box whose parent can be looked at.
    // The recording desktop would just store the text, so Start is not used in this test.
    platform::RealDesktop real;
    windows = CreateProgramWindows(real, dir.Path());
    main = windows.get();
    manage = main->findChild<ManageListsDialog*>();
    WaitForTimer1();
    OpenManageLists();
    ASSERT_TRUE(QTest::qWaitForWindowActive(manage));
    auto* tree = Child<QTreeWidget>(manage, "treelist");
    // Selects B, the list that the edit dialog is then opened for.
    tree->setCurrentItem(tree->topLevelItem(1));
    // The catalogue cannot be replaced any more.
    std::remove(CatalogueFile().c_str());
    QDir().mkdir(ui::FromBytes(CatalogueFile()));

    QWidget* owner = nullptr;
    bool told = false;
    // Two answers are nested. The outer one handles the edit dialog, and while that is still open
    // it queues the inner one for the next modal window, which is the box that tells of the
    // failure.
    AnswerNextModal([&](QDialog* edit) {
        AnswerNextModal([&](QDialog* box) {
            told = true;
            // The parent is noted while the box still exists; Return then closes it.
            owner = box->parentWidget();
            QTest::keyClick(box, Qt::Key_Return);
        });
        Child<QLineEdit>(edit, "listname")->setText(QStringLiteral("Renamed"));
        Click(Child<QPushButton>(edit, "installbtn"));
    });
    Click(Child<QPushButton>(manage, "editbtn"));
    // The box may come up after the click has returned, once the edit dialog is gone, so the test
    // turns the event loop for up to 5 seconds until it has been answered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return told; }, 5000));
    EXPECT_EQ(owner, manage);
    EXPECT_TRUE(manage->isVisible());
}

} // namespace
