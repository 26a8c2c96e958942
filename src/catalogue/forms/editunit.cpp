/*
 * Lays out a form for a list's name and location and connects its three buttons. Save closes it
 * with mrOk only after CheckListFields accepts both fields; Cancel and Escape close it with
 * mrCancel. The form stores nothing itself, so the result is the code it closes with and the texts
 * left in the fields.
 */
#include "catalogue/forms/editunit.h"

#include "catalogue/forms/dialoglook.h"
#include "catalogue/forms/listfields.h"
#include "ui/toolkit.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

using namespace catalogue::forms;

Teditform::Teditform(QWidget* parent) : QDialog(parent) {
    SetupListDialog(this, QStringLiteral("Edit List Properties"), 357, 88);
    Panel1 = LoweredPanel(this, 2, 1, 353, 60);
    DialogLabel(Panel1, QStringLiteral("List Name:"), 6, 9);
    listname = new QLineEdit(Panel1);
    listname->setGeometry(60, 6, 225, 21);
    InstallListnameKeyPress(listname);
    DialogLabel(Panel1, QStringLiteral("Location:"), 6, 35);
    listlocation = new QLineEdit(Panel1);
    listlocation->setGeometry(55, 32, 231, 21);
    Browsebtn = DialogButton(Panel1, QStringLiteral("&Browse"), 290, 10, 58, 39);
    installbtn = DialogButton(this, QStringLiteral("&Save"), 101, 64, 75, 21);
    cancelbtn = DialogButton(this, QStringLiteral("&Cancel"), 180, 64, 75, 21);

    connect(Browsebtn, &QPushButton::clicked, this,
            [this] { ui::Guarded([this] { BrowsebtnClick(); }); });
    connect(installbtn, &QPushButton::clicked, this,
            [this] { ui::Guarded([this] { installbtnClick(); }); });
    connect(cancelbtn, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
}

void Teditform::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    listname->setFocus();
}

void Teditform::reject() {
    done(ui::mrCancel);
}

void Teditform::BrowsebtnClick() {
    // The qualified name is needed: inside the class, the member of the same name hides the shared
    // function.
    catalogue::forms::BrowsebtnClick(this, appDir_, listname, listlocation);
}

void Teditform::installbtnClick() {
    // When the check fails the form stays open with the texts as typed.
    if (!CheckListFields(listname, listlocation))
        return;
    done(ui::mrOk);
}
