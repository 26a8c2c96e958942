// The New Blank List dialog: creates an empty list file under a given name.
#pragma once

#include "catalogue/cataloguefile.h"

#include <QDialog>

#include <optional>

class QFrame;
class QLineEdit;
class QPushButton;

namespace platform {
class Desktop;
}

class BlankListDialog : public QDialog {
    Q_OBJECT
public:
    explicit BlankListDialog(platform::Desktop& desktop, QWidget* parent = nullptr);

    // Shows the dialog modally over its owner with the proposed name and
    // file; once the user confirms, the file is created and the entry as the
    // dialog leaves it comes back. Nothing when it is cancelled.
    std::optional<catalogue::CatalogueEntry> Ask(const catalogue::CatalogueEntry& proposed);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void okbtnClick();

    platform::Desktop& desktop_;
    QFrame* Panel1;
    QLineEdit* listname;
    QLineEdit* filename;
    QPushButton* okbtn;
    QPushButton* cancelbtn;
};
