// A list file that the desktop asks the program to open ("quillon FILE.qln"
// from a file manager, or the path handed to the running copy): the list
// becomes current when the catalogue holds it; otherwise Install New List
// opens with its location filled in, and the list installed becomes current.
// It waits while a dialog is open, and the program's argument is checked.
#include "app/listfileargument.h"
#include "app/program.h"
#include "app/singleinstance.h"
#include "catalogue/cataloguefile.h"
#include "gui_support/endpointscope.h"
#include "gui_support/modal.h"
#include "gui_support/widgets.h"
#include "platform/desktop/realdesktop.h"
#include "support/listimage.h"
#include "support/recordingdesktop.h"
#include "support/tempdir.h"
#include "support/wait.h"
#include "ui/toolkit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::Child;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

// Two lists stand in the catalogue, and a third, club.qln, lies in a second folder that the
// catalogue does not name. The tests ask the main window to open one of these and read the outcome
// from its labels and from the catalogue file.
class ListFileOpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        WriteBytes(app.File("home.qln"), testsupport::ListImage({"ADAMS"}));
        WriteBytes(app.File("work.qln"), testsupport::ListImage({"BAKER", "CLARK"}));
        WriteBytes(elsewhere.File("club.qln"), testsupport::ListImage({"DAVIS"}));
        catalogue::WriteCatalogue(Catalogue(),
                                  {{"Home", app.File("home.qln")}, {"Work", app.File("work.qln")}});
    }
    // An answer still waiting for a dialog holds references to the locals of its test, so it is
    // cancelled before the windows go. The windows are destroyed here while the desktop they were
    // given still exists.
    void TearDown() override {
        testsupport::CancelPendingAnswers();
        windows.reset();
    }

    std::string Catalogue() const { return catalogue::CataloguePath(app.Path()); }
    // The desktop is a parameter because one test runs on the real one. The new windows are
    // created before the assignment destroys any old ones, so a test that starts twice resets
    // windows itself in between.
    PhoneBookWindow* Start(platform::Desktop& on) {
        windows = CreateProgramWindows(on, app.Path());
        return windows.get();
    }
    QString CurrentList() const { return Child<QLabel>(windows.get(), "currentlist")->text(); }
    QString Card() const { return Child<QLabel>(windows.get(), "detailsrname")->text(); }
    // Opening may happen only after the request has returned, so this keeps running the event loop
    // until the label shows the list. It gives false when the limit passes first.
    bool OpensAs(const QString& list) {
        return testsupport::WaitUntil(
            [&] {
                QApplication::processEvents();
                return CurrentList() == list;
            },
            5000);
    }

    testsupport::TempDir app, elsewhere;
    testsupport::RecordingDesktop desktop;
    std::unique_ptr<PhoneBookWindow> windows;
};

TEST_F(ListFileOpeningTest, AListTheCatalogueHoldsBecomesCurrent) {
    PhoneBookWindow* f = Start(desktop);
    // Home is current at the start, so the change to Work below can come only from the request.
    ASSERT_EQ(CurrentList(), QStringLiteral("Home"));
    // By whatever path it is reached.
    f->OpenListFileWhenFree(app.Path() + "./work.qln");
    ASSERT_TRUE(OpensAs(QStringLiteral("Work")));
    EXPECT_EQ(Card(), QStringLiteral("BAKER"));
    // Still two entries: the path written with "./" was recognised as the file of Work and not
    // added as a third list.
    EXPECT_EQ(catalogue::ReadCatalogue(Catalogue()).size(), 2u);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(ListFileOpeningTest, AnotherListOpensInstallNewListWithItsLocation) {
    struct Case {
        const char* what;
        bool install;
    };
    // Both passes need a catalogue without club. The installing pass adds it, so the end of the
    // loop body writes the two entries again.
    for (const Case c : {Case{"installed as a link", true}, Case{"cancelled", false}}) {
        SCOPED_TRACE(c.what);
        PhoneBookWindow* f = Start(desktop);
        bool asked = false;
        // The answer is set up before the request, because a modal dialog does not return control
        // to the test until it is closed. The flag tells the wait below that the dialog really
        // came up.
        testsupport::AnswerNextModal([&](QDialog* d) {
            asked = true;
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Install New List"));
            EXPECT_EQ(Child<QLineEdit>(d, "listname")->text(), QStringLiteral("club"));
            EXPECT_EQ(Child<QLineEdit>(d, "listlocation")->text(),
                      QString::fromStdString(elsewhere.File("club.qln")));
            // With the link option the catalogue entry keeps the path of the file where it lies,
            // which the check of entries[2].location relies on.
            Child<QCheckBox>(d, "linkonly")->setChecked(true);
            Child<QPushButton>(d, c.install ? "installbtn" : "cancelbtn")->click();
        });
        f->OpenListFileWhenFree(elsewhere.File("club.qln"));
        // The dialog runs inside an event loop nested in this one. When the condition gets to
        // return asked, the dialog has closed again, and the catalogue can be read for what it
        // left there.
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                QApplication::processEvents();
                return asked;
            },
            5000));
        const catalogue::ListCatalogue entries = catalogue::ReadCatalogue(Catalogue());
        if (c.install) {
            ASSERT_TRUE(OpensAs(QStringLiteral("club")));
            EXPECT_EQ(Card(), QStringLiteral("DAVIS"));
            ASSERT_EQ(entries.size(), 3u);
            EXPECT_EQ(entries[2].name, "club");
            EXPECT_EQ(entries[2].location, elsewhere.File("club.qln"));
            // Opened again, it is the list the catalogue now holds.
            f->CityPopupItemClick(0);
            // Home was made current just before, so seeing club again proves that this request was
            // carried out. No answer is set up this time, as Install New List is not expected.
            f->OpenListFileWhenFree(elsewhere.File("club.qln"));
            EXPECT_TRUE(OpensAs(QStringLiteral("club")));
        } else {
            // One more round of events gives an unwanted opening the chance to show before the
            // label is checked.
            QApplication::processEvents();
            EXPECT_EQ(CurrentList(), QStringLiteral("Home"));
            EXPECT_EQ(entries.size(), 2u);
        }
        windows.reset();
        catalogue::WriteCatalogue(Catalogue(),
                                  {{"Home", app.File("home.qln")}, {"Work", app.File("work.qln")}});
    }
}

// A request that comes while the user answers a dialog waits for it to
// close; a later one takes its place.
TEST_F(ListFileOpeningTest, ItWaitsWhileADialogIsOpen) {
    PhoneBookWindow* f = Start(desktop);
    bool stayed = false;
    testsupport::AnswerNextModal([&](QDialog* d) {
        f->OpenListFileWhenFree(elsewhere.File("club.qln"));
        // The second request replaces the first: after the dialog closes Work opens, and club,
        // which would bring up Install New List, is not asked for again.
        f->OpenListFileWhenFree(app.File("work.qln"));
        // The condition is never true, so the wait lasts its full time with events running. A
        // request that did not wait for the dialog would be carried out here.
        testsupport::WaitUntil(
            [] {
                QApplication::processEvents();
                return false;
            },
            500);
        // The label is read while the dialog is still open and kept in a flag, since after the
        // reject the waiting request is free to change it.
        stayed = CurrentList() == QStringLiteral("Home");
        d->reject();
    });
    Child<QAction>(f, "HelpMe1")->trigger(); // the About dialog
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(OpensAs(QStringLiteral("Work")));
}

// The path comes to the running copy in UM_OPENLIST, through its window's
// endpoint, as a second start hands it over.
TEST_F(ListFileOpeningTest, ASecondStartHandsTheFileToTheRunningCopy) {
    testsupport::EndpointScope scope;
    platform::RealDesktop real;
    Start(real);
    // The test plays both parts in one process: the windows started above are the running copy,
    // and this call is the second start. True means that a running copy was found; the event loop
    // in OpensAs then lets the window act on the path.
    EXPECT_TRUE(FindRunningCopy(real, app.File("work.qln")));
    EXPECT_TRUE(OpensAs(QStringLiteral("Work")));
}

TEST(ListFileArgument, OneFileIsTakenWithItsWholePath) {
    testsupport::TempDir dir;
    WriteBytes(dir.File("home.qln"), testsupport::ListImage({"ADAMS"}));
    // A bare name such as "home.qln" is resolved against the current directory, which belongs to
    // the whole process. It is put back at the end so that later tests do not start in a temporary
    // folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.Path())));
    struct Case {
        std::vector<std::string> args;
        bool tooMany;
        std::string path;
        std::string refusalHead;
    };
    const Case cases[] = {
        {{"Quillon.exe"}, false, "", ""},
        {{"Quillon.exe", "home.qln"}, false, dir.File("home.qln"), ""},
        {{"Quillon.exe", dir.File("home.qln")}, false, dir.File("home.qln"), ""},
        {{"Quillon.exe", "gone.qln"}, false, "", "Cannot open \"" + dir.File("gone.qln") + "\""},
        {{"Quillon.exe", "."}, false, "", "Cannot open \""},
        // A path the code page cannot hold is named in the refusal by the
        // characters' numbers.
        {{"Quillon.exe", "\xD0\x94.qln"},
         false,
         "",
         "The path of the list file \"" + dir.File("U+0414.qln") + "\" holds a character"},
        {{"Quillon.exe", "home.qln", "home.qln"}, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "none");
        // argv needs writable characters, which the const cases cannot give. The pointers lead
        // into these copies, so the strings must stay unchanged until the argument has been read.
        std::vector<std::string> copies = c.args;
        std::vector<char*> argv;
        for (std::string& a : copies)
            argv.push_back(a.data());
        const ListFileArgument a = ReadListFileArgument(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(a.tooMany, c.tooMany);
        EXPECT_EQ(a.path, c.path);
        // rfind from position 0 matches only at the start, so the rest of the message is free. An
        // empty head matches any text, which is why the next check compares emptiness as well.
        EXPECT_EQ(a.refusal.rfind(c.refusalHead, 0), 0u) << a.refusal;
        EXPECT_EQ(a.refusal.empty(), c.refusalHead.empty()) << a.refusal;
    }
    QDir::setCurrent(before);
}

} // namespace
