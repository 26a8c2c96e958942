// A temporary application folder with the Manage Lists dialog and its five
// dialogs, a stand-in main window, and the messages shown meanwhile.
#pragma once

#include "catalogue/cataloguefile.h"
#include "catalogue/forms/blanklistdialog.h"
#include "catalogue/forms/changeorderdialog.h"
#include "catalogue/forms/editlistdialog.h"
#include "catalogue/forms/installlistdialog.h"
#include "catalogue/forms/listentrydialog.h"
#include "catalogue/forms/managelistsdialog.h"
#include "catalogue/forms/removelistdialog.h"
#include "gui_support/modal.h"
#include "gui_support/widgets.h"
#include "platform/files.h"
#include "store/listformat.h"
#include "support/filefaults.h"
#include "support/listimage.h"
#include "support/recordingdesktop.h"
#include "support/tempdir.h"
#include "ui/toolkit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testsupport::Child;

// Sets up a main window, the Manage Lists dialog and its five dialogs around a temporary folder,
// and gives tests the means to write files, work the dialogs and read back the results. A test
// writes its list files and catalogue first and then calls Open, which loads them into the tree.
// Buttons are worked by mouse clicks, and a dialog that a click opens by an answer queued
// beforehand. The recording desktop gathers the messages, and restarts counts the calls of the
// callback given to SetHost.
class ManageFixture : public ::testing::Test {
protected:
    // manage comes before the other five because it is their parent, and it is told of them once
    // they all exist.
    void SetUp() override {
        mainWindow = std::make_unique<QWidget>();
        mainWindow->setGeometry(100, 100, 400, 300);
        manage = new ManageListsDialog(desktop, mainWindow.get());
        install = new InstallListDialog(desktop, manage);
        remove = new RemoveListDialog(manage);
        edit = new EditListDialog(desktop, manage);
        order = new ChangeOrderDialog(desktop, manage);
        blank = new BlankListDialog(desktop, manage);
        manage->SetDialogs({install, remove, edit, order, blank});
        manage->SetHost(app.Path(), mainWindow.get(), [this] { ++restarts; });
    }

    void TearDown() override {
        // An answer left unused, or a failure still set by a test that ended early, must not reach
        // the next test.
        testsupport::CancelPendingAnswers();
        testsupport::ResetSteps();
        // Deletes the dialogs too, through Qt's parent links, so the plain pointers below must not
        // be used after this. desktop, which the dialogs were given, outlives them.
        mainWindow.reset();
    }

    std::string CatalogueFile() const { return app.File("ListDefs.dat"); }

    // Writes the file only: an open dialog keeps its old tree until it loads the catalogue again.
    void WriteCatalogue(const catalogue::ListCatalogue& entries) {
        testsupport::WriteBytes(CatalogueFile(), catalogue::EncodeCatalogue(entries));
    }

    catalogue::ListCatalogue ReadCatalogue() const {
        return catalogue::ParseCatalogue(testsupport::ReadBytes(CatalogueFile()));
    }

    // A list file with count records.
    static std::string ListBytes(int count) {
        // The records are alike, so the count is what tells one list from another. It must not be
        // negative, as the cast would make it a huge size.
        return testsupport::ListImage(
            std::vector<std::string>(static_cast<std::size_t>(count), "LISTING"));
    }

    // Returns the full path, so that a call can stand inside the catalogue entry for the file.
    std::string WriteList(const std::string& name, int count) {
        testsupport::WriteBytes(app.File(name), ListBytes(count));
        return app.File(name);
    }

    void Open() {
        // Shown first, so that a test can tell whether OpenFrom hides it or gives it back.
        mainWindow->show();
        manage->OpenFrom(mainWindow.get());
    }

    // Every node, children indented by two spaces.
    std::vector<std::string> Tree() const {
        // A list gives three lines, its name, file and count, so the second list has its name at
        // index 3 and its count at index 5.
        std::vector<std::string> lines;
        for (int i = 0; i < Child<QTreeWidget>(manage, "treelist")->topLevelItemCount(); ++i) {
            QTreeWidgetItem* node = Child<QTreeWidget>(manage, "treelist")->topLevelItem(i);
            lines.push_back(ui::ToBytes(node->text(0)));
            for (int c = 0; c < node->childCount(); ++c)
                lines.push_back("  " + ui::ToBytes(node->child(c)->text(0)));
        }
        return lines;
    }

    // Selects a top-level node, or its child when child >= 0.
    void Select(int top, int child = -1) {
        QTreeWidgetItem* node = Child<QTreeWidget>(manage, "treelist")->topLevelItem(top);
        Child<QTreeWidget>(manage, "treelist")
            ->setCurrentItem(child < 0 ? node : node->child(child));
    }

    static void Click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // The names and the locations of the catalogue as the dialog last loaded it.
    std::vector<std::string> ListNames() const {
        std::vector<std::string> names;
        for (const catalogue::CatalogueEntry& e : manage->Catalogue())
            names.push_back(e.name);
        return names;
    }
    std::vector<std::string> ListLocations() const {
        std::vector<std::string> locations;
        for (const catalogue::CatalogueEntry& e : manage->Catalogue())
            locations.push_back(e.location);
        return locations;
    }

    testsupport::TempDir app;
    // Declared ahead of messages, which is bound to a member of it.
    testsupport::RecordingDesktop desktop;
    // The messages shown, in order.
    std::vector<std::string>& messages = desktop.messages;
    std::unique_ptr<QWidget> mainWindow;
    ManageListsDialog* manage = nullptr;
    InstallListDialog* install = nullptr;
    RemoveListDialog* remove = nullptr;
    EditListDialog* edit = nullptr;
    ChangeOrderDialog* order = nullptr;
    BlankListDialog* blank = nullptr;
    int restarts = 0;
};
