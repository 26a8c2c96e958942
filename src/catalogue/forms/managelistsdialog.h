// The Manage Lists dialog: the catalogue as a tree, and the commands that
// install, create, edit, remove and reorder its lists. Every command writes
// ListDefs.dat at once and reloads the tree from it.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    // The catalogue as last loaded, every entry, names and locations as stored.
    std::vector<std::string> listnames;
    std::vector<std::string> listlocations;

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
    // Appends an entry to ListDefs.dat and, once it is written, to the lists.
    void AddEntry(const std::string& name, const std::string& location);
    // Rewrites ListDefs.dat with these rows and, once it is written, takes
    // them as the lists.
    void Rewrite(std::vector<std::string> names, std::vector<std::string> locations);
    void Handle(void (ManageListsDialog::*handler)());

    Dialogs dialogs_;
    std::string appDir_;
    QWidget* mainWindow_ = nullptr;
    std::function<void()> restartMainWindow_;
    platform::Desktop& desktop_;
};
