#include "catalogue/forms/blanklistdialog.h"

#include "platform/desktop.h"

#include "catalogue/forms/dialoglook.h"
#include "platform/files.h"
#include "shared/constants.h"
#include "store/listformat.h"
#include "ui/toolkit.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

using namespace catalogue::forms;

BlankListDialog::BlankListDialog(platform::Desktop& desktop, QWidget* parent)
    : QDialog(parent), desktop_(desktop) {
    SetupListDialog(this, QStringLiteral("New Blank List"), 339, 86);
    Panel1 = LoweredPanel(this, 2, 1, 335, 60);
    DialogLabel(Panel1, QStringLiteral("Name of List:"), 8, 9);
    listname = new QLineEdit(Panel1);
    listname->setGeometry(72, 6, 257, 21);
    DialogLabel(Panel1, QStringLiteral("Name of File:"), 8, 33);
    filename = new QLineEdit(Panel1);
    filename->setGeometry(72, 30, 257, 21);
    okbtn = DialogButton(this, QStringLiteral("&Ok"), 93, 64, 75, 21);
    cancelbtn = DialogButton(this, QStringLiteral("&Cancel"), 171, 64, 75, 21);

    connect(okbtn, &QPushButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { okbtnClick(); }); });
    connect(cancelbtn, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
}

void BlankListDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    listname->setFocus();
}

void BlankListDialog::reject() {
    done(ui::mrCancel);
}

void BlankListDialog::okbtnClick() {
    const std::string file = ui::ToBytes(filename->text());
    if (platform::FileExists(file)) {
        desktop_.ShowMessage(shared::msg::FileAlreadyExists);
        filename->setFocus();
        return;
    }
    try {
        // Written whole and flushed; a failure part way leaves no file.
        platform::CreateNewFile(file, store::BlankFileImage());
    } catch (const platform::FileError&) {
        desktop_.ShowMessage(shared::msg::NotValidFileName);
        filename->setFocus();
        return;
    }
    done(ui::mrOk);
}
