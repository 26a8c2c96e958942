// The Manage Lists dialog: the catalogue as a tree, and the commands that
// install, create, edit, remove and reorder its lists. Every command writes
// ListDefs.dat at once and reloads the tree from it.
#pragma once

#include "catalogue/cataloguefile.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QFrame;
class QLabel;
class QPushButton;
class QTreeWidget;
class BlankListDialog;
class ChangeOrderDialog;
class EditListDialog;
class InstallListDialog;
class RemoveListDialog;

namespace platform {
class Desktop;
}

class ManageListsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ManageListsDialog(platform::Desktop& desktop, QWidget* parent = nullptr);

    // What the dialog needs of the main window: the application folder, the
    // window itself (hidden while the dialog is open) and its start-up
    // sequence, run again when the dialog closes (CurrentIndex and TopIndex
    // set to 0, then FormCreate).
    void SetHost(const std::string& appDir, QWidget* mainWindow,
                 std::function<void()> restartMainWindow);

    // The five list dialogs, created by the program; the dialog opens them.
    struct Dialogs {
        InstallListDialog* install = nullptr;
        RemoveListDialog* remove = nullptr;
        EditListDialog* edit = nullptr;
        ChangeOrderDialog* order = nullptr;
        BlankListDialog* blank = nullptr;
    };
    void SetDialogs(const Dialogs& dialogs) { dialogs_ = dialogs; }

    // The "Manage Lists" item of the main window's Options popup: hides the
    // main window and shows this dialog, not modal, over it. Without a window
    // given, the host's main window.
    void OpenFrom(QWidget* mainWindow = nullptr);

    // The catalogue as last loaded, every entry, names and locations as
    // stored: the dialog's invisible name and location lists.
    const catalogue::ListCatalogue& Catalogue() const { return entries_; }

    void LoadListTree();
    std::optional<int> SelectedListPosition() const;

    void installbtnClick();
    void blanklistbtnClick();
    void editbtnClick();
    void removebtnClick();
    void orderbtnClick();
    void closebtnClick();
    void FormClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void MenuItem1Click(QWidget* mainWindow);
    std::string CataloguePath() const;
    // Appends an entry to ListDefs.dat and, once it is written, to the
    // catalogue.
    void AddEntry(const catalogue::CatalogueEntry& entry);
    // Rewrites ListDefs.dat with these entries and, once it is written, takes
    // them as the catalogue.
    void Rewrite(catalogue::ListCatalogue entries);
    // Edit and Remove: noneSelected is shown when no list is selected; else
    // change asks about the selected entry i of a copy of the catalogue and
    // changes it there (false: the user let it be), and the catalogue is
    // rewritten with the copy. True when it was.
    bool
    RewriteSelected(const char* noneSelected,
                    const std::function<bool(std::size_t i, catalogue::ListCatalogue&)>& change);
    void Handle(void (ManageListsDialog::*handler)());

    QFrame* Panel4;
    QLabel* Image1;
    QFrame* Panel1;
    QTreeWidget* treelist;
    QFrame* Panel2;
    QPushButton* installbtn;
    QPushButton* blanklistbtn;
    QPushButton* editbtn;
    QPushButton* removebtn;
    QPushButton* orderbtn;
    QPushButton* closebtn;

    catalogue::ListCatalogue entries_;
    Dialogs dialogs_;
    std::string appDir_;
    QWidget* mainWindow_ = nullptr;
    std::function<void()> restartMainWindow_;
    platform::Desktop& desktop_;
};
