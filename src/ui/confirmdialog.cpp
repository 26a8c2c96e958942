#include "ui/confirmdialog.h"

#include "ui/formparts.h"
#include "ui/toolkit.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

ConfirmDialog::ConfirmDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Are you sure?"));
    setFixedSize(283, 54);

    Panel1 = ui::LoweredPanel(this, 1, 1, 282, 30);
    yesnomessage = new QLabel(Panel1);
    yesnomessage->setGeometry(3, 2, 277, 26);
    yesnomessage->setAlignment(Qt::AlignCenter);
    yesnomessage->setWordWrap(true);
    yesnomessage->setTextFormat(Qt::PlainText); // an ampersand shows as such

    yesbtn = new QPushButton(QStringLiteral("&Yes"), this);
    yesbtn->setGeometry(58, 34, 77, 19);
    yesbtn->setDefault(true);
    nobtn = new QPushButton(QStringLiteral("&No"), this);
    nobtn->setGeometry(148, 34, 77, 19);
    setTabOrder(yesbtn, nobtn);
    connect(yesbtn, &QPushButton::clicked, this, [this] { done(ui::mrYes); });
    connect(nobtn, &QPushButton::clicked, this, [this] { done(ui::mrNo); });
}

void ConfirmDialog::reject() {
    // Escape (and the close box) answer No.
    done(ui::mrNo);
}
