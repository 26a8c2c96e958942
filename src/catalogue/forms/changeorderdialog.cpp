/*
 * Lets the user reorder a copy of the catalogue. Ask takes the copy into entries_, the move
 * buttons swap neighbours there, and FillOrderList rebuilds the visible rows from it after each
 * swap. Row i always stands for entries_[i], so the list widget is never read back for the result.
 * Save just closes the dialog, because entries_ already has the new order; Cancel leaves the
 * caller's catalogue as it was.
 */
#include "catalogue/forms/changeorderdialog.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/forms/dialoglook.h"
#include "platform/desktop.h"
#include "ui/toolkit.h"

#include <QFrame>
#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QTransform>

#include <utility>

using namespace catalogue::forms;

namespace {

// Row height in pixels, used for the size hint of each item.
constexpr int ItemHeight = 13;

// A filled arrow pointing up or down, drawn for the move buttons.
QIcon ArrowPicture(bool up) {
    QPixmap picture(15, 15);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    // The points describe the up arrow, with its tip at y = 2 and its foot at y = 13. For the down
    // arrow y becomes 15 - y, so the tip lands at 13 and the foot at 2, inside the same 15 by 15
    // picture.
    arrow.moveTo(7.5, 2);
    arrow.lineTo(13, 8);
    arrow.lineTo(10, 8);
    arrow.lineTo(10, 13);
    arrow.lineTo(5, 13);
    arrow.lineTo(5, 8);
    arrow.lineTo(2, 8);
    arrow.closeSubpath();
    // The down arrow is the up arrow turned over.
    if (!up)
        arrow = QTransform(1, 0, 0, -1, 0, 15).map(arrow);
    painter.fillPath(arrow, QColor(0, 0, 128));
    return QIcon(picture);
}

QPushButton* PictureButton(QWidget* parent, bool up, int left, int top) {
    QPushButton* button =
        ui::Named(DialogButton(parent, QString(), left, top, 23, 25), up ? "upbtn" : "downbtn");
    button->setIcon(ArrowPicture(up));
    button->setIconSize(QSize(15, 15));
    button->setAccessibleName(up ? QStringLiteral("Move up") : QStringLiteral("Move down"));
    return button;
}

} // namespace

ChangeOrderDialog::ChangeOrderDialog(platform::Desktop& desktop, QWidget* parent)
    : QDialog(parent), desktop_(desktop) {
    SetupListDialog(this, QStringLiteral("Change Order"), 294, 187);
    panel1 = ui::Named(LoweredPanel(this, 2, 2, 265, 158), "panel1");
    orderlist = ui::Named(new QListWidget(panel1), "orderlist");
    orderlist->setGeometry(4, 5, 254, 147);
    orderlist->setSelectionMode(QAbstractItemView::SingleSelection);
    orderlist->setUniformItemSizes(true);
    // A long name is shown whole: the list scrolls sideways.
    orderlist->setTextElideMode(Qt::ElideNone);
    orderlist->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Panel2 = ui::Named(LoweredPanel(this, 264, 2, 29, 158), "Panel2");
    upbtn = PictureButton(Panel2, true, 3, 3);
    downbtn = PictureButton(Panel2, false, 3, 130);
    savebtn = ui::Named(DialogButton(this, QStringLiteral("&Save"), 69, 163, 75, 22), "savebtn");
    cancelbtn =
        ui::Named(DialogButton(this, QStringLiteral("&Cancel"), 151, 163, 75, 22), "cancelbtn");

    connect(upbtn, &QPushButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { upbtnClick(); }); });
    connect(downbtn, &QPushButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { downbtnClick(); }); });
    connect(savebtn, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    connect(cancelbtn, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
}

std::optional<catalogue::ListCatalogue>
ChangeOrderDialog::Ask(const catalogue::ListCatalogue& entries) {
    entries_ = entries;
    FillOrderList();
    ui::CentreOver(this, parentWidget());
    if (exec() != ui::mrOk)
        return std::nullopt;
    return entries_;
}

// Escape ends up here through Qt and must give Ask the same result as Cancel.
void ChangeOrderDialog::reject() {
    done(ui::mrCancel);
}

void ChangeOrderDialog::FillOrderList() {
    // Clearing also drops the current row and the selection, so the move handlers set the row
    // again after each refill.
    orderlist->clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::string text = entries_[i].name;
        // The mark goes into the displayed text only. Since it depends on the position, a refill
        // after a swap moves it to whichever entry is now first.
        if (i == 0)
            text += catalogue::StartupMark;
        // Giving the list as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(ui::FromBytes(text), orderlist);
        // As wide as its text, so a long name scrolls instead of being cut.
        item->setSizeHint(
            QSize(orderlist->fontMetrics().horizontalAdvance(item->text()) + 6, ItemHeight));
    }
}

void ChangeOrderDialog::upbtnClick() {
    const int r = orderlist->currentRow();
    // Row 0 cannot go higher and -1 means there is no current row. A row can also be current
    // without being selected, and then nothing moves.
    if (r <= 0 || !orderlist->item(r)->isSelected())
        return;
    const auto at = static_cast<std::size_t>(r);
    // With A, B, C and row 2 current, the entries become A, C, B and row 1 is made current, so
    // another click carries C on to the top.
    std::swap(entries_[at], entries_[at - 1]);
    FillOrderList();
    orderlist->setCurrentRow(r - 1);
    if (r - 1 == 0)
        orderlist->setFocus();
}

void ChangeOrderDialog::downbtnClick() {
    const int r = orderlist->currentRow();
    // With three rows, row 2 is the last: 2 + 1 >= 3 returns before the swap could reach past the
    // end of entries_.
    if (r < 0 || r + 1 >= orderlist->count() || !orderlist->item(r)->isSelected())
        return;
    const auto at = static_cast<std::size_t>(r);
    std::swap(entries_[at], entries_[at + 1]);
    FillOrderList();
    // The moved entry stays current and selected, so repeated clicks keep moving the same one.
    orderlist->setCurrentRow(r + 1);
}
