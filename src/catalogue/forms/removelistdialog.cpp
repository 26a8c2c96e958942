/*
 * Builds a Yes/No question box with a check box for the data file and runs it modally. Ask sets
 * the text and blocks in exec until a button or reject calls done; that code and the check box
 * then make up the Answer.
 */
#include "catalogue/forms/removelistdialog.h"

#include "catalogue/forms/dialoglook.h"
#include "ui/toolkit.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

using namespace catalogue::forms;

RemoveListDialog::RemoveListDialog(QWidget* parent) : QDialog(parent) {
    SetupListDialog(this, QStringLiteral("Remove List"), 345, 87);
    Panel1 = ui::Named(LoweredPanel(this, 2, 2, 342, 59), "Panel1");
    mymessage = ui::Named(new QLabel(Panel1), "mymessage");
    mymessage->setGeometry(9, 6, 325, 29);
    mymessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    mymessage->setWordWrap(true);
    mymessage->setTextFormat(Qt::PlainText); // an "&" is shown as it is
    FileCheckBox = ui::Named(
        new QCheckBox(
            QStringLiteral("Delete Data File (Don't check this unless you want the file deleted)"),
            Panel1),
        "FileCheckBox");
    FileCheckBox->setGeometry(5, 39, 332, 17);
    YesBtn = ui::Named(DialogButton(this, QStringLiteral("&Yes"), 95, 64, 75, 21), "YesBtn");
    YesBtn->setDefault(true); // Enter presses it wherever the focus is
    NoBtn = ui::Named(DialogButton(this, QStringLiteral("&No"), 175, 64, 75, 21), "NoBtn");

    connect(YesBtn, &QPushButton::clicked, this, [this] { done(ui::mrYes); });
    connect(NoBtn, &QPushButton::clicked, this, [this] { done(ui::mrNo); });
}

// deleteFile is read whichever button was pressed, so it means something only together with yes.
// The check box is not reset here: a tick left from one question is still there at the next.
RemoveListDialog::Answer RemoveListDialog::Ask(const std::string& question) {
    mymessage->setText(ui::FromBytes(question));
    ui::CentreOver(this, parentWidget());
    Answer answer;
    answer.yes = exec() == ui::mrYes;
    answer.deleteFile = FileCheckBox->isChecked();
    return answer;
}

// Esc and the window's close button arrive here; ending with mrNo makes them count as No.
void RemoveListDialog::reject() {
    done(ui::mrNo);
}
