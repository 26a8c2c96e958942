// The Manage Lists dialog driven through its buttons, with its dialogs
// answered as the user would, in a temporary application folder.
#include "managefixture.h"

#include "support/filefaults.h"

#include <QScrollBar>

#include <cerrno>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::AnswerNextModal;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

// Runs Manage Lists from the outside: files are laid down, Open loads them, a button is clicked,
// and then the tree, the catalogue file, the folder and the messages are compared with what is
// expected. A click that opens a further dialog does not return until that dialog closes, so its
// answer is queued with AnswerNextModal before the click and has to end the dialog. Disk failures
// are staged with FileFault for a chosen call or FailAtStep for a step of a change.
class ManageLists : public ManageFixture {
protected:
    // Three present lists A, B, C with 1, 2 and 3 listings.
    void ThreeLists() {
        // The counts differ, so a count in the tree or the bytes of a file tell which list it is.
        // Calling this again writes all four files anew, which brings back the starting state
        // inside a loop.
        WriteCatalogue({{"A", WriteList("a.qln", 1)},
                        {"B", WriteList("b.qln", 2)},
                        {"C", WriteList("c.qln", 3)}});
    }

    // Read from the file on disk, where ListNames gives what the dialog holds in memory.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : ReadCatalogue())
            names.push_back(e.name);
        return names;
    }

    // Answers the install dialog with these texts; a refused install is
    // cancelled after its message.
    void Install(const std::string& name, const std::string& location, bool linkOnly) {
        AnswerNextModal([=](QDialog* d) {
            InstallListDialog* f = install;
            ASSERT_EQ(d, f);
            Child<QLineEdit>(f, "listname")->setText(ui::FromBytes(name));
            Child<QLineEdit>(f, "listlocation")->setText(ui::FromBytes(location));
            Child<QCheckBox>(f, "linkonly")->setChecked(linkOnly);
            Click(Child<QPushButton>(f, "installbtn"));
            // If the dialog stayed open, the click on the button of manage below would not return.
            if (f->isVisible())
                Click(Child<QPushButton>(f, "cancelbtn"));
        });
        Click(Child<QPushButton>(manage, "installbtn"));
    }
};

TEST_F(ManageLists, TreeShowsPresentAndMissingLists) {
    const std::string shortFile = app.File("short.qln");
    // These bytes are a file but no list, so the entry keeps its plain name and gets its own count
    // text. The folder made next does not count as a file, so its entry is shown as missing, in <<
    // >>.
    WriteBytes(shortFile, std::string(100, 'x'));
    fs::create_directory(app.File("folder.qln"));
    const catalogue::ListCatalogue entries = {{"Home", WriteList("home.qln", 3)},
                                              {"Gone", app.File("gone.qln")},
                                              {"One", WriteList("one.qln", 1)},
                                              {" Short ", shortFile},
                                              {"Dir", app.File("folder.qln")}};
    WriteCatalogue(entries);
    Open();
    EXPECT_FALSE(mainWindow->isVisible());
    EXPECT_TRUE(manage->isVisible());
    // The startup mark goes to the first entry alone. The word Listings is used for a count of 1
    // as well, and the spaces round Short are kept as part of the name.
    EXPECT_EQ(
        Tree(),
        (std::vector<std::string>{
            "Home (Startup List)", "  File: " + app.File("home.qln"), "  3 Listings", "<<Gone>>",
            "  File: " + app.File("gone.qln"), "  Unknown List Count - File not found!", "One",
            "  File: " + app.File("one.qln"), "  1 Listings", " Short ", "  File: " + shortFile,
            "  Unknown List Count - Not a list file!", "<<Dir>>",
            "  File: " + app.File("folder.qln"), "  Unknown List Count - File not found!"}));
    // The dialog's own copy of the catalogue keeps the missing and the broken lists too, in file
    // order, so it matches the top-level nodes one to one.
    std::vector<std::string> names, locations;
    for (const auto& e : entries) {
        names.push_back(e.name);
        locations.push_back(e.location);
    }
    EXPECT_EQ(ListNames(), names);
    EXPECT_EQ(ListLocations(), locations);
    for (int i = 0; i < Child<QTreeWidget>(manage, "treelist")->topLevelItemCount(); ++i)
        EXPECT_FALSE(Child<QTreeWidget>(manage, "treelist")->topLevelItem(i)->isExpanded());
}

TEST_F(ManageLists, MissingStartupListAndUnreadableListKeepEveryEntry) {
    const std::string locked = WriteList("locked.qln", 2);
    ::chmod(locked.c_str(), 0);
    WriteCatalogue(
        {{"Gone", app.File("gone.qln")}, {"Locked", locked}, {"Last", WriteList("z.qln", 0)}});
    // No permission stops the superuser, who runs CI: the opening of the file
    // fails as it does for the user.
    testsupport::FileFault denied([&](const testsupport::FileCall& c) {
        // Fails the opening of this one path and leaves other calls alone. It has to be in place
        // before Open, which is what reads the lists.
        return c.call == testsupport::Call::Open && c.path == locked ? EACCES : 0;
    });
    Open();
    std::vector<std::string> tree = Tree();
    // Three lists of three lines each. The checks below index up to 8, so a shorter tree ends the
    // test here.
    ASSERT_EQ(tree.size(), 9u);
    // When the startup list is missing, the mark goes inside the brackets.
    EXPECT_EQ(tree[0], "<<Gone (Startup List)>>");
    EXPECT_EQ(tree[8], "  0 Listings");
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Gone", "Locked", "Last"}));
    // A file that is there but cannot be opened has a text of its own, apart from a missing file
    // and from one that is no list.
    EXPECT_EQ(tree[5], "  Unknown List Count - File cannot be read!");
}

TEST_F(ManageLists, UnreadableCatalogueGivesTheMainWindowBack) {
    Open(); // no ListDefs.dat
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("ListDefs.dat"), std::string::npos);
    // Without this the user would be left with no window at all, as the dialog does not stay open
    // without a catalogue.
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_FALSE(manage->isVisible());
}

// How the chosen file relates to the application folder. title becomes the name of the test case
// and the text printed when it fails.
struct InstallCase {
    const char* title;
    bool linkOnly;
    bool readOnlyTarget; // a file of that name lies in the application folder, read-only
    bool sourceInAppDir; // the chosen file is the one in the application folder
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// InstallCase. Without it a failed case would print the raw bytes of the struct.
void PrintTo(const InstallCase& c, std::ostream* os) {
    *os << c.title;
}

// Takes WithParamInterface and not TestWithParam, since ManageLists already derives from
// testing::Test and a second copy of that base would clash.
class Installing : public ManageLists, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(Installing, CopiesIntoTheAppDirUnlessLinkOnly) {
    const InstallCase& c = GetParam();
    testsupport::TempDir elsewhere;
    WriteCatalogue({{"Home", WriteList("home.qln", 1)}});
    const std::string inApp = app.File("Business.qln");
    std::string source = elsewhere.File("Business.qln");
    // Two listings here against five in the read-only file that may lie in the way, so the bytes
    // tell whether the copy was made.
    WriteBytes(source, ListBytes(2));
    if (c.readOnlyTarget) {
        WriteBytes(inApp, ListBytes(5));
        ::chmod(inApp.c_str(), 0444);
    }
    if (c.sourceInAppDir) {
        WriteBytes(inApp, ListBytes(2));
        // The link leads back to the application folder, so source and inApp are two paths to one
        // file. A comparison of the paths as text would take them for two files.
        fs::create_directory_symlink(fs::path(app.Path()), elsewhere.File("link"));
        source = elsewhere.File("link/Business.qln");
    }
    // Kept for its inode number, which is compared only when the file is already in the
    // application folder. In the cases where inApp does not exist, stat fails and the result is
    // not looked at.
    const struct stat before = [&] {
        struct stat st {};
        ::stat(inApp.c_str(), &st);
        return st;
    }();
    desktop.chooseListFile = [&](const std::string& start) {
        EXPECT_EQ(start, app.Path());
        return source;
    };
    Open();
    AnswerNextModal([&](QDialog*) {
        InstallListDialog* f = install;
        EXPECT_TRUE(Child<QLineEdit>(f, "listname")->text().isEmpty());
        EXPECT_TRUE(Child<QLineEdit>(f, "listlocation")->text().isEmpty());
        // Asked of the dialog and not of the application, this gives the child that has or would
        // get the focus, so it does not depend on the window being active.
        EXPECT_EQ(f->focusWidget(), Child<QPushButton>(f, "Browsebtn"));
        Child<QCheckBox>(f, "linkonly")->setChecked(c.linkOnly);
        // Browse fills in both edits, the name Business coming from Business.qln, so the box is
        // the one thing set by hand.
        Click(Child<QPushButton>(f, "Browsebtn"));
        Click(Child<QPushButton>(f, "installbtn"));
        if (f->isVisible())
            Click(Child<QPushButton>(f, "cancelbtn"));
    });
    Click(Child<QPushButton>(manage, "installbtn"));

    // A link is stored under the path as chosen. Otherwise the entry gets the path in the
    // application folder, even when the file was chosen through the symbolic link.
    const std::string location = c.linkOnly ? source : inApp;
    EXPECT_EQ(ReadCatalogue(),
              (catalogue::ListCatalogue{{"Home", app.File("home.qln")}, {"Business", location}}));
    EXPECT_EQ(Tree().back(), "  2 Listings");
    EXPECT_EQ(ListLocations().back(), location);
    EXPECT_TRUE(messages.empty());
    if (c.linkOnly) {
        EXPECT_FALSE(testsupport::Exists(inApp));
    } else {
        // The file holds the two listings of the source and can be written, even where a read-only
        // file of five lay before.
        EXPECT_EQ(ReadBytes(inApp), ListBytes(2));
        EXPECT_FALSE(platform::IsReadOnly(inApp));
    }
    if (c.sourceInAppDir) {
        struct stat after {};
        ::stat(inApp.c_str(), &after);
        // A new copy put in place by a rename would have another inode number.
        EXPECT_EQ(after.st_ino, before.st_ino); // not replaced
    }
    // The whole folder is compared, so a temporary file left over from the copy would show.
    EXPECT_EQ(app.Entries(),
              c.linkOnly ? (std::vector<std::string>{"ListDefs.dat", "home.qln"})
                         : (std::vector<std::string>{"Business.qln", "ListDefs.dat", "home.qln"}));
}

// Each case sets at most one of the three flags, so a failure points to one condition. The prefix
// is empty and the titles serve as test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(, Installing,
                         ::testing::Values(InstallCase{"Copy", false, false, false},
                                           InstallCase{"LinkOnly", true, false, false},
                                           InstallCase{"OverReadOnlyFile", false, true, false},
                                           InstallCase{"FileAlreadyInAppDir", false, false, true}),
                         [](const auto& info) { return std::string(info.param.title); });

// A copy that would replace the file of a list the catalogue holds asks
// first: No keeps that list's listings and the dialog open; Yes replaces
// the file, as installing a newer copy of the same list wants.
TEST_F(ManageLists, ACopyOverAnotherListsFileAsksFirst) {
    testsupport::TempDir elsewhere;
    WriteCatalogue({{"Home", WriteList("home.qln", 3)}});
    // The copy takes the file name of its source, so it would land on the file of Home. The name
    // typed for the new list has no part in that.
    const std::string source = elsewhere.File("home.qln");
    WriteBytes(source, ListBytes(1));
    Open();
    // No comes first because it must leave the file and the catalogue as they were, which is the
    // state that Yes then starts from.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        QString question;
        bool stayedOpen = false;
        AnswerNextModal([&](QDialog* d) {
            InstallListDialog* f = install;
            ASSERT_EQ(d, f);
            Child<QLineEdit>(f, "listname")->setText(QStringLiteral("New Home"));
            Child<QLineEdit>(f, "listlocation")->setText(ui::FromBytes(source));
            Child<QCheckBox>(f, "linkonly")->setChecked(false);
            // Queued inside the first answer, just before the click that raises the question,
            // because the question opens while the install dialog is still up.
            AnswerNextModal([&](QDialog* confirm) {
                question = Child<QLabel>(confirm, "yesnomessage")->text();
                Click(Child<QPushButton>(confirm, yes ? "yesbtn" : "nobtn"));
            });
            Click(Child<QPushButton>(f, "installbtn"));
            // Read before Cancel is clicked, as Cancel hides the dialog in any case.
            stayedOpen = f->isVisible();
            if (stayedOpen)
                Click(Child<QPushButton>(f, "cancelbtn"));
        });
        Click(Child<QPushButton>(manage, "installbtn"));
        EXPECT_EQ(question, QStringLiteral("Replace the file of the list \"Home\"?"));
        EXPECT_EQ(stayedOpen, !yes);
        EXPECT_EQ(ReadBytes(app.File("home.qln")), ListBytes(yes ? 1 : 3));
        // Yes replaces the file and not the entry: Home stays in the catalogue beside New Home.
        EXPECT_EQ(Names(), yes ? (std::vector<std::string>{"Home", "New Home"})
                               : (std::vector<std::string>{"Home"}));
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(ManageLists, InstallingTheSameFileTwiceGivesTwoEntries) {
    WriteCatalogue({});
    const std::string file = WriteList("x.qln", 0);
    Open();
    // The file already lies in the application folder. The first install links to it, and the
    // second asks for a copy whose source and target are one file, which must leave its bytes
    // alone.
    Install("X", file, true);
    Install("X", file, false); // the copy lands on the file itself
    // Equal entries are kept, as the catalogue does not drop duplicates.
    EXPECT_EQ(ReadCatalogue(), (catalogue::ListCatalogue{{"X", file}, {"X", file}}));
    EXPECT_EQ(ReadBytes(file), ListBytes(0));
    EXPECT_EQ(Child<QTreeWidget>(manage, "treelist")->topLevelItemCount(), 2);
}

TEST_F(ManageLists, RefusedInstallStaysOpenAndAddsNothing) {
    testsupport::TempDir elsewhere;
    const std::string good = elsewhere.File("Business.qln");
    WriteBytes(good, ListBytes(2));
    const std::string ownName = elsewhere.File("ListDefs.dat");
    WriteBytes(ownName, ListBytes(2));
    fs::create_directory(app.File("folder"));
    WriteCatalogue({{"Home", WriteList("home.qln", 1)}});
    const std::string catalogueBefore = ReadBytes(CatalogueFile());
    enum Focus { Location, Name, Neither };
    // focus names the edit that must have the focus after the message, with Neither where this is
    // not checked. failAtStep goes to FailAtStep, and is 0 in the rows that are refused without a
    // staged failure. message is only the beginning of the text expected.
    struct Case {
        std::string name;
        std::string location;
        std::string message;
        Focus focus;
        int failAtStep;
        bool readOnlyTarget; // the file of that name in the application folder
    } cases[] = {
        {"X", app.File("none.qln"), "File name is invalid!", Location, 0, false},
        {"X", app.File("folder"), "File name is invalid!", Location, 0, false},
        {"", good, "You must give the list a name!", Name, 0, false},
        {" \t ", good, "You must give the list a name!", Name, 0, true},
        // The copy fails part way, over a good file of the same name.
        {"X", good, "Error copying file! ", Neither, 1, false},
        {"X", good, "Error copying file! ", Neither, 1, true},
        // A list named like the catalogue would replace it.
        {"X", ownName, "Error copying file! ", Neither, 0, false},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location + "|" + c.name);
        ::chmod(app.File("Business.qln").c_str(), 0644);
        // The row before may have left this file read-only, so it was made writable first and
        // becomes read-only again only if this row asks for it. Seven listings tell it from the
        // two of the source.
        WriteBytes(app.File("Business.qln"), ListBytes(7));
        if (c.readOnlyTarget)
            ::chmod(app.File("Business.qln").c_str(), 0444);
        messages.clear();
        AnswerNextModal([&](QDialog*) {
            InstallListDialog* f = install;
            Child<QLineEdit>(f, "listname")->setText(ui::FromBytes(c.name));
            Child<QLineEdit>(f, "listlocation")->setText(ui::FromBytes(c.location));
            Child<QCheckBox>(f, "linkonly")->setChecked(false);
            // Set just before the click, so that the failure falls into the copy and not into the
            // writes that prepare the row. It is cleared right after the click.
            testsupport::FailAtStep(c.failAtStep);
            Click(Child<QPushButton>(f, "installbtn"));
            testsupport::ResetSteps();
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Install New List"));
            // The text stays as typed: the name made of blanks is refused, but neither trimmed nor
            // emptied.
            EXPECT_EQ(ui::ToBytes(Child<QLineEdit>(f, "listname")->text()), c.name);
            EXPECT_EQ(ui::ToBytes(Child<QLineEdit>(f, "listlocation")->text()), c.location);
            QLineEdit* edit = c.focus == Location ? Child<QLineEdit>(f, "listlocation")
                                                  : Child<QLineEdit>(f, "listname");
            if (c.focus != Neither) {
                EXPECT_EQ(f->focusWidget(), edit);
                // The whole text is selected, so that typing replaces it. In the row with no name
                // both sides are empty.
                EXPECT_EQ(edit->selectedText(), edit->text());
            }
            Click(Child<QPushButton>(f, "cancelbtn"));
        });
        Click(Child<QPushButton>(manage, "installbtn"));
        ASSERT_EQ(messages.size(), 1u);
        // rfind from position 0 can match only at the start, so this tests for a prefix. The copy
        // error may go on with details that the test leaves open.
        EXPECT_EQ(messages[0].rfind(c.message, 0), 0u) << messages[0];
        EXPECT_EQ(ReadBytes(CatalogueFile()), catalogueBefore);
        // The file in the way keeps its seven listings and its read-only state, even when the copy
        // fails part way.
        EXPECT_EQ(ReadBytes(app.File("Business.qln")), ListBytes(7));
        EXPECT_EQ(platform::IsReadOnly(app.File("Business.qln")), c.readOnlyTarget);
        EXPECT_EQ(Child<QTreeWidget>(manage, "treelist")->topLevelItemCount(), 1);
    }
    // No half-written copy may stay in the folder after the failed rows.
    EXPECT_EQ(app.Entries(),
              (std::vector<std::string>{"Business.qln", "ListDefs.dat", "folder", "home.qln"}));
}

TEST_F(ManageLists, NewBlankListOffersTheFirstFreeNumber) {
    WriteCatalogue({});
    // With 1 and 3 taken, the gap at 2 is offered and not the number after the highest. The
    // catalogue is empty, so it is the files in the folder that count as taken.
    WriteList("Personal List1.qln", 0);
    WriteList("Personal List3.qln", 0);
    Open();
    AnswerNextModal([&](QDialog*) {
        BlankListDialog* f = blank;
        EXPECT_EQ(ui::ToBytes(Child<QLineEdit>(f, "listname")->text()), "Personal List2");
        EXPECT_EQ(ui::ToBytes(Child<QLineEdit>(f, "filename")->text()),
                  app.File("Personal List2.qln"));
        Click(Child<QPushButton>(f, "okbtn"));
    });
    Click(Child<QPushButton>(manage, "blanklistbtn"));
    EXPECT_EQ(ReadBytes(app.File("Personal List2.qln")), store::BlankFileImage());
    // Pins the size as a number, since the line above would follow a change of the blank image
    // without a word.
    EXPECT_EQ(platform::FileSize(app.File("Personal List2.qln")), 2066u);
    // The catalogue was empty, so the new list becomes its first entry and with that the startup
    // list.
    EXPECT_EQ(ReadCatalogue(),
              (catalogue::ListCatalogue{{"Personal List2", app.File("Personal List2.qln")}}));
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Personal List2 (Startup List)",
                                                "  File: " + app.File("Personal List2.qln"),
                                                "  0 Listings"}));
}

TEST_F(ManageLists, RefusedBlankListStaysOpenAndCreatesNothing) {
    WriteCatalogue({});
    const std::string taken = WriteList("taken.qln", 4);
    // The offered list name is left as it is, so the file is what gets refused: one that exists,
    // one in a folder that does not exist, and an empty one.
    struct Case {
        std::string file;
        std::string message;
    } cases[] = {
        {taken, "File already exists!"},
        {app.File("nofolder/new.qln"), "Not a valid file name!"},
        {"", "Not a valid file name!"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        messages.clear();
        AnswerNextModal([&](QDialog*) {
            BlankListDialog* f = blank;
            Child<QLineEdit>(f, "filename")->setText(ui::FromBytes(c.file));
            Click(Child<QPushButton>(f, "okbtn"));
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(f->focusWidget(), Child<QLineEdit>(f, "filename"));
            EXPECT_EQ(ui::ToBytes(Child<QLineEdit>(f, "filename")->text()), c.file);
            Click(Child<QPushButton>(f, "cancelbtn"));
        });
        Click(Child<QPushButton>(manage, "blanklistbtn"));
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
    }
    // A catalogue without entries is an empty file, so an entry added by a refused row would show
    // here.
    EXPECT_EQ(ReadBytes(CatalogueFile()), "");
    EXPECT_EQ(ReadBytes(taken), ListBytes(4));
    EXPECT_EQ(app.Entries(), (std::vector<std::string>{"ListDefs.dat", "taken.qln"}));
}

TEST_F(ManageLists, NoFreeBlankListNumberOpensNoDialog) {
    WriteCatalogue({});
    // Takes the numbers from 1 to 999, after which the program gives up. Empty files are enough,
    // as their names alone make a number taken.
    for (int n = 1; n <= 999; ++n)
        WriteBytes(app.File("Personal List" + std::to_string(n) + ".qln"), "");
    Open();
    bool opened = false;
    // This answer should stay unused. If a dialog did open, it would be noted and closed at once
    // instead of holding up the test. TearDown drops what is left in the queue.
    AnswerNextModal([&](QDialog* d) {
        opened = true;
        d->reject();
    });
    Click(Child<QPushButton>(manage, "blanklistbtn"));
    EXPECT_FALSE(opened);
    EXPECT_EQ(messages, std::vector<std::string>{"Error! Cannot create a new list!"});
}

TEST_F(ManageLists, EditAndRemoveNeedASelectedList) {
    ThreeLists();
    const std::string before = ReadBytes(CatalogueFile());
    // Nothing is selected after Open, which is the state that both commands have to refuse.
    Open();
    // std::pair's deduction turns both texts into const char*, so the two pairs have one type
    // although the texts differ in length.
    for (auto [button, message] :
         {std::pair{Child<QPushButton>(manage, "editbtn"), "No list is selected to edit!"},
          std::pair{Child<QPushButton>(manage, "removebtn"), "No list is selected to remove!"}}) {
        messages.clear();
        Click(button);
        EXPECT_EQ(messages, std::vector<std::string>{message});
    }
    EXPECT_EQ(ReadBytes(CatalogueFile()), before);
}

// The focused node is the selected node: the tree taking the focus makes no
// node current, and a key that lands on a node selects it for the commands.
TEST_F(ManageLists, AKeyThatLandsOnANodeSelectsIt) {
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_Up, Qt::Key_Down}) {
        SCOPED_TRACE(key);
        // Each key has to start with no current node, so the dialog is hidden at the end of a turn
        // and opened anew here.
        ThreeLists();
        Open();
        QTreeWidget* tree = Child<QTreeWidget>(manage, "treelist");
        tree->setFocus();
        // Taking the focus makes no node look focused without selecting it.
        EXPECT_EQ(tree->currentItem(), nullptr);
        QTest::keyClick(tree, key);
        // Ends the test if nothing is selected, as constFirst needs a list that is not empty.
        ASSERT_EQ(tree->selectedItems().size(), 1);
        EXPECT_EQ(tree->selectedItems().constFirst(), tree->currentItem());
        // The question of the remove dialog tells which list the commands take as selected. No is
        // answered, so the catalogue stays as it is.
        std::string asked;
        AnswerNextModal([&](QDialog* d) {
            asked = ui::ToBytes(Child<QLabel>(d, "mymessage")->text());
            Click(Child<QPushButton>(d, "NoBtn"));
        });
        Click(Child<QPushButton>(manage, "removebtn"));
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(asked, "Delete list: A?"); // from no node, each key lands on the first
        manage->hide();
    }
}

// A name or location longer than the tree is wide is shown whole: the tree
// scrolls sideways.
TEST_F(ManageLists, LongTextsScrollInsteadOfBeingCut) {
    const std::string name(90, 'N');
    WriteCatalogue({{name, WriteList("long.qln", 1)}});
    Open();
    QTreeWidget* tree = Child<QTreeWidget>(manage, "treelist");
    tree->topLevelItem(0)->setExpanded(true);
    // Qt lays out widgets and works out scroll ranges in events, so these have to run before the
    // widths are read.
    QApplication::processEvents();
    EXPECT_EQ(tree->textElideMode(), Qt::ElideNone);
    // Measures the text as shown, mark included, in the tree's own font. The column also holds the
    // indent, so it must be at least this wide and not exactly so.
    const int textWidth =
        tree->fontMetrics().horizontalAdvance(ui::FromBytes(name + " (Startup List)"));
    EXPECT_GE(tree->columnWidth(0), textWidth);
    // A maximum above 0 means that part of the content lies outside the view and can be scrolled
    // to.
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);

    // Change Order shows it whole as well.
    AnswerNextModal([&](QDialog* d) {
        QListWidget* orderlist = Child<QListWidget>(d, "orderlist");
        QApplication::processEvents();
        EXPECT_EQ(orderlist->textElideMode(), Qt::ElideNone);
        EXPECT_GT(orderlist->horizontalScrollBar()->maximum(), 0);
        Click(Child<QPushButton>(d, "cancelbtn"));
    });
    Click(Child<QPushButton>(manage, "orderbtn"));
}

TEST_F(ManageLists, EditSavesTheEntryInItsPlace) {
    ThreeLists();
    const std::string other = WriteList("other.qln", 6);
    Open();
    // A child node stands for its list, so Edit has to open B from here.
    Select(1, 1); // the count node of B
    AnswerNextModal([&](QDialog*) {
        EditListDialog* f = edit;
        EXPECT_EQ(ui::ToBytes(Child<QLineEdit>(f, "listname")->text()), "B");
        EXPECT_EQ(ui::ToBytes(Child<QLineEdit>(f, "listlocation")->text()), app.File("b.qln"));
        // The two leading blanks are to be stored as typed. The new file has 6 listings against
        // the 2 of B, so the count below shows that the tree was loaded again.
        Child<QLineEdit>(f, "listname")->setText(QStringLiteral("  Renamed"));
        Child<QLineEdit>(f, "listlocation")->setText(ui::FromBytes(other));
        Click(Child<QPushButton>(f, "installbtn"));
    });
    Click(Child<QPushButton>(manage, "editbtn"));
    EXPECT_EQ(ReadCatalogue(),
              (catalogue::ListCatalogue{
                  {"A", app.File("a.qln")}, {"  Renamed", other}, {"C", app.File("c.qln")}}));
    EXPECT_EQ(Tree()[3], "  Renamed");
    EXPECT_EQ(Tree()[5], "  6 Listings");
}

TEST_F(ManageLists, EditOfAMissingListThenCancelLeavesTheFileToTheByte) {
    // Stored texts with spaces and a lone LF, and no end of line at the end.
    const std::string bytes =
        " Gone \r\n" + app.File("gone.qln") + "\r\nB\nx\r\n" + WriteList("b.qln", 2);
    // Written as raw bytes and not through WriteCatalogue, because the point is that a cancelled
    // edit does not write the file at all: parsing and encoding it again need not give the same
    // bytes.
    WriteBytes(CatalogueFile(), bytes);
    Open();
    Select(0);
    AnswerNextModal([&](QDialog*) {
        EditListDialog* f = edit;
        EXPECT_EQ(ui::ToBytes(Child<QLineEdit>(f, "listname")->text()), " Gone ");
        Child<QLineEdit>(f, "listname")->setText(QStringLiteral("Changed"));
        Click(Child<QPushButton>(f, "installbtn")); // the location still names no file
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->focusWidget(), Child<QLineEdit>(f, "listlocation"));
        Click(Child<QPushButton>(f, "cancelbtn"));
    });
    Click(Child<QPushButton>(manage, "editbtn"));
    EXPECT_EQ(messages, std::vector<std::string>{"File name is invalid!"});
    EXPECT_EQ(ReadBytes(CatalogueFile()), bytes);
}

TEST_F(ManageLists, RemoveTakesTheListOfTheSelectedNode) {
    // child is -1 for the node of the list itself, 0 for its file line and 1 for its count line,
    // so each kind of node is tried once.
    struct Case {
        int top;
        int child;
        std::string message;
        std::vector<std::string> left;
        std::string firstNode;
    } cases[] = {
        {1, 0, "Delete list: B?", {"A", "C"}, "A (Startup List)"},
        {0, -1, "Delete list: A?", {"B", "C"}, "B (Startup List)"},
        {2, 1, "Delete list: C?", {"A", "B"}, "A (Startup List)"},
    };
    ThreeLists();
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Brings back the list that the row before removed. The open dialog does not see this
        // until LoadListTree reads the file again.
        ThreeLists();
        manage->LoadListTree();
        Select(c.top, c.child);
        AnswerNextModal([&](QDialog*) {
            RemoveListDialog* f = remove;
            EXPECT_EQ(ui::ToBytes(Child<QLabel>(f, "mymessage")->text()), c.message);
            // The box starts clear, so an entry is removed without its file unless the user asks
            // for more.
            EXPECT_FALSE(Child<QCheckBox>(f, "FileCheckBox")->isChecked());
            Click(Child<QPushButton>(f, "YesBtn"));
        });
        Click(Child<QPushButton>(manage, "removebtn"));
        EXPECT_EQ(Names(), c.left);
        // When A is removed, the startup mark passes to B, which is now first.
        EXPECT_EQ(Tree()[0], c.firstNode);
        EXPECT_EQ(ListNames(), c.left);
    }
    // The files stay where they were.
    EXPECT_EQ(ReadBytes(app.File("b.qln")), ListBytes(2));
    EXPECT_EQ(ReadBytes(app.File("a.qln")), ListBytes(1));
}

TEST_F(ManageLists, RemoveWithTheDeleteBoxDeletesASharedFile) {
    // Two entries name this one file, so deleting it along with A leaves B without a file.
    const std::string shared = WriteList("shared.qln", 2);
    WriteCatalogue({{"A", shared}, {"B", shared}, {"C", WriteList("c.qln", 1)}});
    Open();
    Select(0);
    AnswerNextModal([&](QDialog*) {
        Child<QCheckBox>(remove, "FileCheckBox")->setChecked(true);
        Click(Child<QPushButton>(remove, "YesBtn"));
    });
    Click(Child<QPushButton>(manage, "removebtn"));
    EXPECT_FALSE(testsupport::Exists(shared));
    // B keeps its entry although its file went with A: it is now the first list and is shown as
    // missing.
    EXPECT_EQ(Tree()[0], "<<B (Startup List)>>");
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C"}));

    // The box keeps its state; No changes nothing; Enter answers Yes.
    Select(1);
    AnswerNextModal([&](QDialog*) {
        EXPECT_TRUE(Child<QCheckBox>(remove, "FileCheckBox")->isChecked());
        Click(Child<QPushButton>(remove, "NoBtn"));
    });
    Click(Child<QPushButton>(manage, "removebtn"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C"}));
    Select(0);
    AnswerNextModal([&](QDialog* d) {
        // Moves the focus to No first, to show that Return answers Yes whichever button has the
        // focus.
        Child<QPushButton>(remove, "NoBtn")->setFocus();
        QTest::keyClick(d, Qt::Key_Return);
    });
    Click(Child<QPushButton>(manage, "removebtn")); // the missing file is passed over
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Names(), std::vector<std::string>{"C"});
}

TEST_F(ManageLists, RemovingEveryEntryLeavesAnEmptyFile) {
    ThreeLists();
    Open();
    Child<QCheckBox>(remove, "FileCheckBox")->setChecked(false);
    // One removal per list, and no more: a removal that fails ends the test.
    for (int left = 3; Child<QTreeWidget>(manage, "treelist")->topLevelItemCount() > 0; --left) {
        // left is 3, 2 and 1 for the three removals. At 0 with a node still in the tree, a removal
        // has failed, and the loop would otherwise not end.
        ASSERT_GT(left, 0) << "a list was not removed";
        Select(0);
        // The Enter key of the keypad is another key to Qt than Return, and has to answer Yes as
        // well.
        AnswerNextModal([](QDialog* d) { QTest::keyClick(d, Qt::Key_Enter); });
        Click(Child<QPushButton>(manage, "removebtn"));
    }
    // A catalogue without entries is written as no bytes, and the file itself stays.
    EXPECT_EQ(ReadBytes(CatalogueFile()), "");
    EXPECT_TRUE(ListNames().empty());
}

TEST_F(ManageLists, ChangeOrderMovesTheThirdListToTheTop) {
    ThreeLists();
    Open();
    AnswerNextModal([&](QDialog*) {
        ChangeOrderDialog* f = order;
        EXPECT_EQ(ui::ToBytes(Child<QListWidget>(f, "orderlist")->item(0)->text()),
                  "A (Startup List)");
        // Row 2 is C. The selection moves with the row, so the second click moves C again: A B C
        // becomes A C B and then C A B.
        Child<QListWidget>(f, "orderlist")->setCurrentRow(2);
        Click(Child<QPushButton>(f, "upbtn"));
        Click(Child<QPushButton>(f, "upbtn"));
        EXPECT_EQ(ui::ToBytes(Child<QListWidget>(f, "orderlist")->item(0)->text()),
                  "C (Startup List)");
        EXPECT_EQ(ui::ToBytes(Child<QListWidget>(f, "orderlist")->item(1)->text()), "A");
        Click(Child<QPushButton>(f, "savebtn"));
    });
    Click(Child<QPushButton>(manage, "orderbtn"));
    EXPECT_EQ(ReadCatalogue(),
              (catalogue::ListCatalogue{
                  {"C", app.File("c.qln")}, {"A", app.File("a.qln")}, {"B", app.File("b.qln")}}));
    EXPECT_EQ(Tree()[0], "C (Startup List)");
    EXPECT_EQ(Tree()[3], "A");
}

TEST_F(ManageLists, ChangeOrderCancelledOrSavedUnmovedKeepsTheEntries) {
    ThreeLists();
    const std::string before = ReadBytes(CatalogueFile());
    Open();
    for (bool save : {false, true}) {
        AnswerNextModal([&](QDialog* d) {
            ChangeOrderDialog* f = order;
            Child<QListWidget>(f, "orderlist")->setCurrentRow(1);
            Click(Child<QPushButton>(f, "downbtn"));
            // Saving has to follow a move there and back: B goes down to row 2 and up again to row
            // 1. The other turn leaves B moved and cancels with Escape.
            if (save) {
                Click(Child<QPushButton>(f, "upbtn"));
                Click(Child<QPushButton>(f, "savebtn"));
            } else {
                QTest::keyClick(d, Qt::Key_Escape);
            }
        });
        Click(Child<QPushButton>(manage, "orderbtn"));
        // Compared to the byte, so a save with the order unchanged must not alter the form of the
        // file either.
        EXPECT_EQ(ReadBytes(CatalogueFile()), before);
    }
}

TEST_F(ManageLists, FailedCatalogueWriteLeavesTheFileAndIsReported) {
    ThreeLists();
    const std::string before = ReadBytes(CatalogueFile());
    // Opens the dialog and keeps the tree as first loaded, which each failed command below must
    // leave unchanged.
    const std::vector<std::string> tree = [&] {
        Open();
        return Tree();
    }();
    // answer runs while the dialog that button opens is up, and enters a change that would be
    // accepted if the catalogue could be written.
    struct Case {
        const char* title;
        QPushButton* button;
        std::function<void()> answer;
    } cases[] = {
        {"edit", Child<QPushButton>(manage, "editbtn"),
         [this] {
             Child<QLineEdit>(edit, "listname")->setText(QStringLiteral("New"));
             Click(Child<QPushButton>(edit, "installbtn"));
         }},
        {"remove", Child<QPushButton>(manage, "removebtn"),
         [this] { Click(Child<QPushButton>(remove, "YesBtn")); }},
        {"order", Child<QPushButton>(manage, "orderbtn"),
         [this] {
             Child<QListWidget>(order, "orderlist")->setCurrentRow(1);
             Click(Child<QPushButton>(order, "upbtn"));
             Click(Child<QPushButton>(order, "savebtn"));
         }},
        {"install", Child<QPushButton>(manage, "installbtn"),
         [this] {
             InstallListDialog* f = install;
             Child<QLineEdit>(f, "listname")->setText(QStringLiteral("D"));
             // The file exists and is only linked to, so no list file is copied and the failure
             // falls on the write of the catalogue.
             Child<QLineEdit>(f, "listlocation")->setText(ui::FromBytes(app.File("a.qln")));
             Child<QCheckBox>(f, "linkonly")->setChecked(true);
             Click(Child<QPushButton>(f, "installbtn"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        messages.clear();
        // Edit and remove refuse to run without a selected list, so B is selected again for each
        // command.
        Select(1);
        AnswerNextModal([&](QDialog*) {
            // Set once the dialog is open, so that the first step of the write is the one that
            // fails and not something done before it.
            testsupport::FailAtStep(1);
            c.answer();
        });
        Click(c.button);
        testsupport::ResetSteps();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("ListDefs.dat"), std::string::npos) << messages[0];
        EXPECT_EQ(ReadBytes(CatalogueFile()), before);
        // The tree and the dialog's copy of the catalogue must not run ahead of the file: after
        // the failure both still show the three lists in their old order.
        EXPECT_EQ(Tree(), tree);
        EXPECT_EQ(ListNames(), (std::vector<std::string>{"A", "B", "C"}));
    }
    // None of the four failed writes may leave a temporary file behind.
    EXPECT_EQ(app.Entries(), (std::vector<std::string>{"ListDefs.dat", "a.qln", "b.qln", "c.qln"}));
}

TEST_F(ManageLists, CloseHidesTheDialogAndRestartsTheMainWindow) {
    ThreeLists();
    struct Case {
        const char* title;
        std::function<void()> close;
    } cases[] = {
        {"button", [this] { Click(Child<QPushButton>(manage, "closebtn")); }},
        {"escape", [this] { QTest::keyClick(manage, Qt::Key_Escape); }},
        {"close box", [this] { manage->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The count adds up over the whole test, so it is set back for each way of closing.
        restarts = 0;
        Open();
        ASSERT_TRUE(manage->isVisible());
        c.close();
        EXPECT_FALSE(manage->isVisible());
        // Exactly one restart: a way of closing that passes through more than one handler must not
        // call the host twice.
        EXPECT_EQ(restarts, 1);
    }
}

} // namespace
