/*
 * Builds a small fixed-size window at pixel positions: one tab page with a picture, a text and a
 * signature, and a Close button below it. The button and reject both lead to closebtnClick, which
 * ends the dialog with mrCancel.
 */
#include "app/aboutdialog.h"

#include "ui/classicpalette.h"
#include "ui/formparts.h"
#include "ui/pictures.h"
#include "ui/toolkit.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

const char* const Thanks =
    "Thank you for using Torvic Soft's Vovozadod Quillon.  We are here to make conveniences "
    "that will help you in your work.  We hope you will give us responses on how our software "
    "helps you and how it could be improved in the future.  Thank you.";

} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("helpform");
    setWindowTitle(QStringLiteral("Torvic Soft - ViradEved Quillon"));
    setFixedSize(393, 305);
    setFont(ui::PixelFont(QStringLiteral("MS Sans Serif"), 11));
    // Its navy texts go with the classic scheme whole, not with the theme.
    setPalette(ui::ClassicPalette());

    PageControl1 = ui::Named(new QTabWidget(this), "PageControl1");
    PageControl1->setGeometry(2, 2, 389, 278);
    PageControl1->setFocusPolicy(Qt::NoFocus);
    // Made without a parent because addTab hands the page to the tab widget.
    TabSheet1 = ui::Named(new QWidget, "TabSheet1");
    PageControl1->addTab(TabSheet1, QStringLiteral("Torvic Soft"));

    Panel1 = ui::Named(ui::LoweredPanel(TabSheet1, 39, 6, 304, 148), "Panel1");
    Image1 = ui::Named(new QLabel(Panel1), "Image1");
    Image1->setGeometry(2, 2, 300, 144);
    Image1->setPixmap(pictures::AboutPicture(300, 144));

    // Copies the palette set above, so it must follow setPalette; only the text colour differs.
    QPalette navy = palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 64));
    Label1 = ui::Named(new QLabel(QString::fromLatin1(Thanks), TabSheet1), "Label1");
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(12, 162, 359, 62);
    Label1->setPalette(navy);

    Label2 = ui::Named(new QLabel(QStringLiteral("-Torvic Soft"), TabSheet1), "Label2");
    Label2->setTextFormat(Qt::PlainText);
    Label2->setFont(ui::PixelFont(QStringLiteral("MS Sans Serif"), 13, true));
    Label2->setPalette(navy);
    // The width is known only after the font is set and the label sized. The move then puts its
    // right edge at 371, the same as Label1's, 12 + 359.
    Label2->adjustSize();
    Label2->move(371 - Label2->width(), 226);

    closebtn = ui::Named(new QPushButton(QStringLiteral("&Close"), this), "closebtn");
    closebtn->setGeometry(156, 283, 81, 20);
    // Buttons in a QDialog are auto-default, which lets Enter press them without focus; this turns
    // that off.
    closebtn->setAutoDefault(false);
    connect(closebtn, &QPushButton::clicked, this, [this] { closebtnClick(); });
}

void AboutDialog::reject() {
    // Escape presses Close.
    closebtn->click();
}

// Calls done and not reject, which would click the button again.
void AboutDialog::closebtnClick() {
    done(ui::mrCancel);
}
