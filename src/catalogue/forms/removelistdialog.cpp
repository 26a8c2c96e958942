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
    Panel1 = LoweredPanel(this, 2, 2, 342, 59);
    mymessage = new QLabel(Panel1);
    mymessage->setGeometry(9, 6, 325, 29);
    mymessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    mymessage->setWordWrap(true);
    mymessage->setTextFormat(Qt::PlainText); // an "&" is shown as it is
    FileCheckBox = new QCheckBox(
        QStringLiteral("Delete Data File (Don't check this unless you want the file deleted)"),
        Panel1);
    FileCheckBox->setGeometry(5, 39, 332, 17);
    YesBtn = DialogButton(this, QStringLiteral("&Yes"), 95, 64, 75, 21);
    YesBtn->setDefault(true); // Enter presses it wherever the focus is
    NoBtn = DialogButton(this, QStringLiteral("&No"), 175, 64, 75, 21);

    connect(YesBtn, &QPushButton::clicked, this, [this] { done(ui::mrYes); });
    connect(NoBtn, &QPushButton::clicked, this, [this] { done(ui::mrNo); });
}

void RemoveListDialog::reject() {
    done(ui::mrNo);
}
