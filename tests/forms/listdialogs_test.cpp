// The list name key filter and Browse, shared by Install New List and Edit
// List Properties.
#include "managefixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

namespace {

using testsupport::AnswerNextModal;

// Works the name and location fields, Browse and the order buttons of the fixture's dialogs
// directly, without the buttons of Manage Lists. Tests of a single field set its text and then
// send keys or a paste while the dialog is closed. Tests that need a running dialog queue an
// answer with AnswerNextModal first and then call Ask, which opens the dialog. The queued answer
// works the widgets and must close the dialog, so that Ask returns. What the program reports is
// read from the fixture's messages.
enum class Dialog { Install, Edit, Blank };

class ListDialogs : public ManageFixture {
protected:
    // The three dialogs share the object name "listname" for this field, so the dialog searched
    // decides which widget comes back.
    QLineEdit* NameEdit(Dialog d) const {
        switch (d) {
        case Dialog::Install:
            return Child<QLineEdit>(install, "listname");
        case Dialog::Edit:
            return Child<QLineEdit>(edit, "listname");
        case Dialog::Blank:
            return Child<QLineEdit>(blank, "listname");
        }
        return nullptr;
    }
};

TEST_F(ListDialogs, TypedNameDropsAmpersandAndStopsAtFiftyCharacters) {
    const std::string fifty(50, 'x');
    // before goes in through setText and typed as key presses, because the filter and the limit
    // apply to keys and not to a text the program sets.
    struct Case {
        Dialog dialog;
        std::string before; // set by the program
        std::string typed;
        std::string after;
    } cases[] = {
        {Dialog::Install, "", "a&b", "ab"},
        {Dialog::Edit, "", "a&b", "ab"},
        {Dialog::Blank, "", "a&b", "a&b"}, // New Blank List has no filter
        {Dialog::Install, "", fifty + "yz", fifty},
        {Dialog::Edit, fifty + "12345", "y", fifty + "12345"}, // a longer name set stays
        {Dialog::Blank, "", fifty + "yz", fifty + "yz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* edit = NameEdit(c.dialog);
        edit->setText(QString::fromStdString(c.before));
        // Puts the cursor at the end with nothing selected, so the keys add to the text instead of
        // replacing it. In the second Edit row 55 characters are set, and the y typed after them
        // is dropped.
        edit->end(false);
        QTest::keyClicks(edit, QString::fromStdString(c.typed));
        EXPECT_EQ(ui::ToBytes(edit->text()), c.after);
    }
}

// The ampersand filter works on key presses alone: one that comes from the clipboard stays in the
// name.
TEST_F(ListDialogs, PastedNameIsNotFiltered) {
    QLineEdit* edit = NameEdit(Dialog::Install);
    edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("R&D"));
    edit->paste();
    EXPECT_EQ(ui::ToBytes(edit->text()), "R&D");
}

// A pasted line break would start a new line in the catalogue: the name and
// location fields never take one.
TEST_F(ListDialogs, TheFieldsTakeNoLineBreakByPaste) {
    // The dialogs are of different classes, so the pairs hold the base QWidget, which is enough
    // for a lookup by object name.
    const std::pair<QWidget*, const char*> fields[] = {
        {install, "listname"},  {install, "listlocation"}, {edit, "listname"},
        {edit, "listlocation"}, {blank, "listname"},       {blank, "filename"}};
    for (const auto& [dialog, name] : fields) {
        SCOPED_TRACE(name);
        QLineEdit* field = Child<QLineEdit>(dialog, name);
        field->clear();
        // Holds the three forms of line break, CR LF, LF alone and CR alone, and a control
        // character at the end. They vanish with nothing put in their place, so the four words
        // join up.
        QApplication::clipboard()->setText(QStringLiteral("One\r\nTwo\nThree\rFour\x1A"));
        field->paste();
        EXPECT_EQ(field->text(), QStringLiteral("OneTwoThreeFour"));
    }
}

// A name or a location the code page cannot hold is refused with a message
// naming it, and the dialog stays open with the text as typed.
TEST_F(ListDialogs, ATextTheCodePageCannotHoldIsRefused) {
    const QString cyrillic = QString::fromUtf8("\xD0\x96"); // not in Windows-1252
    const std::string existing = WriteList("here.qln", 1);
    struct Case {
        QDialog* dialog;
        const char* field;
        const char* okButton;
        std::string message;
    };
    const Case cases[] = {
        {install, "listlocation", "installbtn",
         "The location holds a character that Windows-1252 cannot hold"},
        {install, "listname", "installbtn",
         "The list name holds a character that Windows-1252 cannot hold"},
        {edit, "listname", "installbtn",
         "The list name holds a character that Windows-1252 cannot hold"},
        {blank, "filename", "okbtn",
         "The name of the file holds a character that Windows-1252 cannot hold"},
        {blank, "listname", "okbtn",
         "The name of the list holds a character that Windows-1252 cannot hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        messages.clear();
        AnswerNextModal([&](QDialog* d) {
            QLineEdit* field = Child<QLineEdit>(d, c.field);
            // setText goes past the handling of keys and pastes, which would keep the character
            // out, so that the check made by the OK button is reached.
            field->setText(field->text() + cyrillic);
            Click(Child<QPushButton>(d, c.okButton));
            EXPECT_TRUE(d->isVisible());
            EXPECT_TRUE(field->text().endsWith(cyrillic));
            EXPECT_EQ(QApplication::focusWidget(), field);
            // Cancel ends the dialog, without which Ask would not return.
            Click(Child<QPushButton>(d, "cancelbtn"));
        });
        // The downcast holds because a row without blank names install or edit, which both derive
        // from ListEntryDialog.
        if (c.dialog == blank)
            blank->Ask({"New", app.File("new.qln")});
        else
            static_cast<catalogue::forms::ListEntryDialog*>(c.dialog)->Ask({"Here", existing},
                                                                           app.Path());
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
    }
    EXPECT_FALSE(testsupport::Exists(app.File("new.qln")));
}

// No field takes a character that the code page cannot hold: typed, it is
// dropped; pasted, the text is refused with a message naming it.
TEST_F(ListDialogs, NoFieldTakesACharacterTheCodePageCannotHold) {
    const QString zhe = QString::fromUtf8("\xD0\x96"); // not in Windows-1252
    const std::pair<QWidget*, const char*> fields[] = {
        {install, "listname"},  {install, "listlocation"}, {edit, "listname"},
        {edit, "listlocation"}, {blank, "listname"},       {blank, "filename"}};
    for (const auto& [dialog, name] : fields) {
        SCOPED_TRACE(name);
        messages.clear();
        QLineEdit* field = Child<QLineEdit>(dialog, name);
        field->setText(QStringLiteral("Home"));
        // Types the refused letter and then an s: the s shows that the keys after a dropped one
        // still count, so Home becomes Homes.
        testsupport::TypeKeys(field, zhe + QStringLiteral("s"));
        EXPECT_EQ(field->text(), QStringLiteral("Homes"));
        // The paste is refused as a whole, so "Old " does not go in either, though the code page
        // can hold it.
        testsupport::Paste(field, QStringLiteral("Old ") + zhe);
        EXPECT_EQ(field->text(), QStringLiteral("Homes"));
        // One message for both steps: the dropped key gives none, and the paste names the
        // character by its code point.
        EXPECT_EQ(messages, std::vector<std::string>{"The pasted text holds a character that "
                                                     "Windows-1252 cannot hold: U+0416"});
    }
}

TEST_F(ListDialogs, BrowseStartsInAppDirAndTakesNameFromTheFile) {
    // The name is the chosen file's name less its last four characters, whatever they are:
    // Business.qln gives Business, .qln gives an empty name, and Plain, five characters long,
    // gives P.
    struct Case {
        std::string chosen;
        std::string name;
        std::string location;
    } cases[] = {
        {"/lists/Business.qln", "Business", "/lists/Business.qln"},
        {"/lists/a.qln", "a", "/lists/a.qln"},
        {"/lists/.qln", "", "/lists/.qln"},
        {"Plain", "P", "Plain"},
        {"", "kept", "kept.qln"}, // cancelled: both edits keep their text
    };
    for (Dialog d : {Dialog::Install, Dialog::Edit}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.chosen);
            std::vector<std::string> startFolders;
            // Notes the folder that Browse asks to start in and answers with the row's file. An
            // empty answer means that the user cancelled.
            desktop.chooseListFile = [&](const std::string& start) {
                startFolders.push_back(start);
                return c.chosen;
            };
            // install and edit point to sibling classes, so one branch is cast to give the
            // conditional a common type.
            catalogue::forms::ListEntryDialog* dialog =
                d == Dialog::Install ? static_cast<catalogue::forms::ListEntryDialog*>(install)
                                     : edit;
            AnswerNextModal([&](QDialog*) {
                Click(Child<QPushButton>(dialog, "Browsebtn"));
                EXPECT_EQ(startFolders, std::vector<std::string>{app.Path()});
                EXPECT_EQ(ui::ToBytes(Child<QLineEdit>(dialog, "listname")->text()), c.name);
                EXPECT_EQ(ui::ToBytes(Child<QLineEdit>(dialog, "listlocation")->text()),
                          c.location);
                Click(Child<QPushButton>(dialog, "cancelbtn"));
            });
            // This entry fills both edits before Browse is clicked, which is why the cancelled row
            // finds kept and kept.qln.
            dialog->Ask({"kept", "kept.qln"}, app.Path());
        }
    }
}

// The startup mark belongs to the first row, not to an entry: moving B from row 1 to row 0 gives B
// the mark and takes it from A. The selection goes with the moved row. A move past either end, or
// with no row selected, changes nothing.
TEST_F(ListDialogs, OrderButtonsMoveRowsAndTheStartupMark) {
    struct Case {
        int row;
        bool up;
        std::vector<std::string> names;
        std::vector<std::string> shown;
        int selected;
    } cases[] = {
        {1, true, {"B", "A", "C"}, {"B (Startup List)", "A", "C"}, 0},
        {0, true, {"A", "B", "C"}, {"A (Startup List)", "B", "C"}, 0},
        {2, false, {"A", "B", "C"}, {"A (Startup List)", "B", "C"}, 2},
        {0, false, {"B", "A", "C"}, {"B (Startup List)", "A", "C"}, 1},
        {-1, true, {"A", "B", "C"}, {"A (Startup List)", "B", "C"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        std::vector<std::string> shown;
        // currentRow gives -1 when no row is selected, so -2 tells an answer that did not run from
        // that case.
        int selected = -2;
        AnswerNextModal([&](QDialog*) {
            QListWidget* orderlist = Child<QListWidget>(order, "orderlist");
            orderlist->setCurrentRow(c.row);
            Click(Child<QPushButton>(order, c.up ? "upbtn" : "downbtn"));
            for (int i = 0; i < orderlist->count(); ++i)
                shown.push_back(ui::ToBytes(orderlist->item(i)->text()));
            selected = orderlist->currentRow();
            Click(Child<QPushButton>(order, "savebtn"));
        });
        const std::optional<catalogue::ListCatalogue> saved =
            order->Ask({{"A", "a"}, {"B", "b"}, {"C", "c"}});
        // Stops here if Ask gave no result, as the loop below reads the optional.
        ASSERT_TRUE(saved);
        std::vector<std::string> names, locations, wanted;
        for (const catalogue::CatalogueEntry& e : *saved) {
            names.push_back(e.name);
            locations.push_back(e.location);
        }
        EXPECT_EQ(names, c.names);
        // Each location was given as the small letter of its name: 'B' - 'A' + 'a' is 'b'. The
        // comparison shows that a name and its location move together.
        for (const std::string& n : c.names)
            wanted.push_back(std::string(1, static_cast<char>(n[0] - 'A' + 'a')));
        EXPECT_EQ(locations, wanted);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(selected, c.selected);
    }
}

} // namespace
