#include "catalogue/forms/editlistdialog.h"

#include "platform/desktop.h"

#include "catalogue/forms/dialoglook.h"
#include "catalogue/forms/listfields.h"
#include "ui/toolkit.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

using namespace catalogue::forms;

EditListDialog::EditListDialog(platform::Desktop& desktop, QWidget* parent)
    : QDialog(parent), desktop_(desktop) {
    SetupListDialog(this, QStringLiteral("Edit List Properties"), 357, 88);
    Panel1 = LoweredPanel(this, 2, 1, 353, 60);
    const ListFieldControls fields = AddListFields(Panel1);
    listname = fields.listname;
    listlocation = fields.listlocation;
    Browsebtn = fields.Browsebtn;
    installbtn = DialogButton(this, QStringLiteral("&Save"), 101, 64, 75, 21);
    cancelbtn = DialogButton(this, QStringLiteral("&Cancel"), 180, 64, 75, 21);

    connect(Browsebtn, &QPushButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { BrowsebtnClick(); }); });
    connect(installbtn, &QPushButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { installbtnClick(); }); });
    connect(cancelbtn, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
}

void EditListDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    listname->setFocus();
}

void EditListDialog::reject() {
    done(ui::mrCancel);
}

void EditListDialog::BrowsebtnClick() {
    catalogue::forms::BrowsebtnClick(desktop_, appDir_, listname, listlocation);
}

void EditListDialog::installbtnClick() {
    if (!CheckListFields(desktop_, listname, listlocation))
        return;
    done(ui::mrOk);
}
