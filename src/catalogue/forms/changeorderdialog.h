// The Change Order dialog: moves lists up and down; the first becomes the
// startup list.
#pragma once

#include "catalogue/cataloguefile.h"

#include <QDialog>

#include <optional>

class QFrame;
class QListWidget;
class QPushButton;

namespace platform {
class Desktop;
}

class ChangeOrderDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangeOrderDialog(platform::Desktop& desktop, QWidget* parent = nullptr);

    // Shows the catalogue's names modally over the dialog's owner, the first
    // marked as the startup list; the catalogue in its new order after Save,
    // nothing after Cancel.
    std::optional<catalogue::ListCatalogue> Ask(const catalogue::ListCatalogue& entries);

protected:
    void reject() override;

private:
    // Fills orderlist from the entries, the first row marked as the startup
    // list.
    void FillOrderList();
    void upbtnClick();
    void downbtnClick();

    platform::Desktop& desktop_;
    QFrame* panel1;
    QListWidget* orderlist;
    QFrame* Panel2;
    QPushButton* upbtn;
    QPushButton* downbtn;
    QPushButton* savebtn;
    QPushButton* cancelbtn;
    // The entries (names without the startup mark), row i belonging to row i
    // of orderlist: the invisible name and location lists of the dialog.
    catalogue::ListCatalogue entries_;
};
