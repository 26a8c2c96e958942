// A temporary application folder with the Manage Lists dialog and its five
// dialogs, a stand-in main window, and the messages shown meanwhile.
#pragma once

#include "app/forms.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/forms/blankunit.h"
#include "catalogue/forms/editunit.h"
#include "catalogue/forms/installunit.h"
#include "catalogue/forms/listfields.h"
#include "catalogue/forms/manageunit.h"
#include "catalogue/forms/orderunit.h"
#include "catalogue/forms/removeunit.h"
#include "gui_support/modal.h"
#include "platform/files.h"
#include "store/listformat.h"
#include "support/filefaults.h"
#include "support/listimage.h"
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

class ManageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = Forms();
        ui::SetMessageSink([this](const QString& text) { messages.push_back(ui::ToBytes(text)); });
        mainWindow = std::make_unique<QWidget>();
        mainWindow->setGeometry(100, 100, 400, 300);
        manage = new Tmanageform(mainWindow.get());
        Forms().manageform = manage;
        Forms().installform = new Tinstallform(mainWindow.get());
        Forms().editform = new Teditform(mainWindow.get());
        Forms().blankform = new Tblankform(mainWindow.get());
        Forms().removeform = new Tremoveform(mainWindow.get());
        Forms().orderform = new Torderform(mainWindow.get());
        manage->SetHost(app.Path(), mainWindow.get(), [this] { ++restarts; });
    }

    void TearDown() override {
        testsupport::CancelPendingAnswers();
        catalogue::forms::SetListFileChooser(nullptr);
        testsupport::ResetSteps();
        ui::SetMessageSink(nullptr);
        mainWindow.reset();
        Forms() = saved_;
    }

    std::string CatalogueFile() const { return app.File("ListDefs.dat"); }

    void WriteCatalogue(const catalogue::ListCatalogue& entries) {
        testsupport::WriteBytes(CatalogueFile(), catalogue::EncodeCatalogue(entries));
    }

    catalogue::ListCatalogue ReadCatalogue() const {
        return catalogue::ParseCatalogue(testsupport::ReadBytes(CatalogueFile()));
    }

    // A list file with count records.
    static std::string ListBytes(int count) {
        return testsupport::ListImage(
            std::vector<std::string>(static_cast<std::size_t>(count), "LISTING"));
    }

    std::string WriteList(const std::string& name, int count) {
        testsupport::WriteBytes(app.File(name), ListBytes(count));
        return app.File(name);
    }

    void Open() {
        mainWindow->show();
        manage->OpenFrom(mainWindow.get());
    }

    // Every node, children indented by two spaces.
    std::vector<std::string> Tree() const {
        std::vector<std::string> lines;
        for (int i = 0; i < manage->treelist->topLevelItemCount(); ++i) {
            QTreeWidgetItem* node = manage->treelist->topLevelItem(i);
            lines.push_back(ui::ToBytes(node->text(0)));
            for (int c = 0; c < node->childCount(); ++c)
                lines.push_back("  " + ui::ToBytes(node->child(c)->text(0)));
        }
        return lines;
    }

    // Selects a top-level node, or its child when child >= 0.
    void Select(int top, int child = -1) {
        QTreeWidgetItem* node = manage->treelist->topLevelItem(top);
        manage->treelist->setCurrentItem(child < 0 ? node : node->child(child));
    }

    static void Click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

    testsupport::TempDir app;
    std::vector<std::string> messages;
    std::unique_ptr<QWidget> mainWindow;
    Tmanageform* manage = nullptr;
    int restarts = 0;

private:
    AppForms saved_;
};
