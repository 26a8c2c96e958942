/*
 * Asks for a list name and a file name and creates the empty list file before it closes with Ok.
 * Ask fills the fields and runs the dialog; okbtnClick checks the texts, creates the file and ends
 * the dialog only when all of that worked. Any refusal shows a message, moves the focus to the
 * field at fault and leaves the dialog open. The catalogue itself is not touched: the caller gets
 * the entry back.
 */
#include "catalogue/forms/blanklistdialog.h"

#include "catalogue/forms/dialoglook.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "shared/codepage.h"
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
    Panel1 = ui::Named(LoweredPanel(this, 2, 1, 335, 60), "Panel1");
    DialogLabel(Panel1, QStringLiteral("Name of List:"), 8, 9);
    listname = ui::Named(new QLineEdit(Panel1), "listname");
    listname->setGeometry(72, 6, 257, 21);
    ui::TakeNoLineBreaks(listname);
    ui::TakeOnlyCodePage(listname, desktop_);
    DialogLabel(Panel1, QStringLiteral("Name of File:"), 8, 33);
    filename = ui::Named(new QLineEdit(Panel1), "filename");
    filename->setGeometry(72, 30, 257, 21);
    ui::TakeNoLineBreaks(filename);
    ui::TakeOnlyCodePage(filename, desktop_);
    okbtn = ui::Named(DialogButton(this, QStringLiteral("&Ok"), 93, 64, 75, 21), "okbtn");
    cancelbtn =
        ui::Named(DialogButton(this, QStringLiteral("&Cancel"), 171, 64, 75, 21), "cancelbtn");

    connect(okbtn, &QPushButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { okbtnClick(); }); });
    connect(cancelbtn, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
}

std::optional<catalogue::CatalogueEntry>
BlankListDialog::Ask(const catalogue::CatalogueEntry& proposed) {
    // Both fields are filled anew on each call, since the dialog object is kept and still holds
    // the texts of its last use.
    filename->setText(ui::FromBytes(proposed.location));
    listname->setText(ui::FromBytes(proposed.name));
    ui::CentreOver(this, parentWidget());
    if (exec() != ui::mrOk)
        return std::nullopt;
    // The fields keep their text after the dialog has closed, and okbtnClick has already checked
    // that the code page holds them.
    return catalogue::CatalogueEntry{ui::ToBytes(listname->text()), ui::ToBytes(filename->text())};
}

void BlankListDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    listname->setFocus();
}

// Qt calls this for Escape and for closing the window, so both give Ask the same result as the
// Cancel button.
void BlankListDialog::reject() {
    done(ui::mrCancel);
}

void BlankListDialog::okbtnClick() {
    // A text the code page cannot hold is refused, never stored altered.
    for (QLineEdit* edit : {filename, listname}) {
        // The file name is checked first, so when both texts fail only the file is reported.
        if (!ui::ToBytesChecked(edit->text())) {
            desktop_.ShowMessage(shared::CannotHold(edit == filename ? "The name of the file"
                                                                     : "The name of the list"));
            edit->setFocus();
            return;
        }
    }
    const std::string file = ui::ToBytes(filename->text());
    // An existing file gets a message of its own; other failures surface as a FileError from the
    // creation below.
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
