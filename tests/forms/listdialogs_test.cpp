// The list name key filter and Browse, shared by Install New List and Edit
// List Properties.
#include "managefixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

namespace {

enum class Dialog { Install, Edit, Blank };

class ListDialogs : public ManageFixture {
protected:
    QLineEdit* NameEdit(Dialog d) const {
        switch (d) {
        case Dialog::Install:
            return install->listname;
        case Dialog::Edit:
            return edit->listname;
        case Dialog::Blank:
            return blank->listname;
        }
        return nullptr;
    }
};

TEST_F(ListDialogs, TypedNameDropsAmpersandAndStopsAtFiftyCharacters) {
    const std::string fifty(50, 'x');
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
        edit->end(false);
        QTest::keyClicks(edit, QString::fromStdString(c.typed));
        EXPECT_EQ(ui::ToBytes(edit->text()), c.after);
    }
}

TEST_F(ListDialogs, PastedNameIsNotFiltered) {
    QLineEdit* edit = NameEdit(Dialog::Install);
    edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("R&D"));
    edit->paste();
    EXPECT_EQ(ui::ToBytes(edit->text()), "R&D");
}

TEST_F(ListDialogs, BrowseStartsInAppDirAndTakesNameFromTheFile) {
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
            desktop.chooseListFile = [&](const std::string& start) {
                startFolders.push_back(start);
                return c.chosen;
            };
            QLineEdit* name = NameEdit(d);
            QLineEdit* location = d == Dialog::Install ? install->listlocation : edit->listlocation;
            name->setText(QStringLiteral("kept"));
            location->setText(QStringLiteral("kept.qln"));
            install->SetAppDir(app.Path());
            edit->SetAppDir(app.Path());
            Click(d == Dialog::Install ? install->Browsebtn : edit->Browsebtn);
            EXPECT_EQ(startFolders, std::vector<std::string>{app.Path()});
            EXPECT_EQ(ui::ToBytes(name->text()), c.name);
            EXPECT_EQ(ui::ToBytes(location->text()), c.location);
        }
    }
}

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
        order->namelist = {"A", "B", "C"};
        order->locationlist = {"a", "b", "c"};
        order->FillOrderList();
        order->orderlist->setCurrentRow(c.row);
        Click(c.up ? order->upbtn : order->downbtn);
        std::vector<std::string> shown;
        for (int i = 0; i < order->orderlist->count(); ++i)
            shown.push_back(ui::ToBytes(order->orderlist->item(i)->text()));
        EXPECT_EQ(order->namelist, c.names);
        std::vector<std::string> locations;
        for (const std::string& n : c.names)
            locations.push_back(std::string(1, static_cast<char>(n[0] - 'A' + 'a')));
        EXPECT_EQ(order->locationlist, locations);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(order->orderlist->currentRow(), c.selected);
    }
}

} // namespace
