/*
 * Puts a yes-or-no question to the user in a small window of fixed size. The constructor lays the
 * window out once; Ask then sets the text, places the window and runs it modally. Both buttons and
 * Escape end it through done(), whose code exec() returns, so Ask needs only to compare that code
 * with mrYes.
 */
#include "ui/confirmdialog.h"

#include "ui/formparts.h"
#include "ui/toolkit.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

// A title bar without buttons or system menu: the dialog ends only through Yes,
// No or the Escape key.
ConfirmDialog::ConfirmDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Are you sure?"));
    setFixedSize(283, 54);
    setFont(ui::PixelFont(QStringLiteral("MS Sans Serif"), 11));

    Panel1 = ui::Named(ui::LoweredPanel(this, 1, 1, 282, 30), "Panel1");
    yesnomessage = ui::Named(new QLabel(Panel1), "yesnomessage");
    yesnomessage->setGeometry(3, 2, 277, 26);
    yesnomessage->setAlignment(Qt::AlignCenter);
    yesnomessage->setWordWrap(true);
    yesnomessage->setTextFormat(Qt::PlainText); // an ampersand shows as such

    yesbtn = ui::Named(new QPushButton(QStringLiteral("&Yes"), this), "yesbtn");
    yesbtn->setGeometry(58, 34, 77, 19);
    yesbtn->setDefault(true);
    nobtn = ui::Named(new QPushButton(QStringLiteral("&No"), this), "nobtn");
    nobtn->setGeometry(148, 34, 77, 19);
    setTabOrder(yesbtn, nobtn);
    connect(yesbtn, &QPushButton::clicked, this, [this] { done(ui::mrYes); });
    connect(nobtn, &QPushButton::clicked, this, [this] { done(ui::mrNo); });
}

bool ConfirmDialog::Ask(const std::string& question) {
    yesnomessage->setText(ui::FromBytes(question));
    // Reads the parent's geometry, so Ask needs a dialog that was built with a parent.
    ui::CentreOver(this, parentWidget());
    return exec() == ui::mrYes;
}

// QDialog sends Escape here; the base version would end exec() with Rejected.
void ConfirmDialog::reject() {
    // Escape answers No.
    done(ui::mrNo);
}
