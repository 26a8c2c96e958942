#include "ui/toolbarbutton.h"

#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>

namespace ui {

void ToolbarButton::paintEvent(QPaintEvent* event) {
    if (isEnabled()) {
        QToolButton::paintEvent(event);
        return;
    }
    // A flat button shows no bevel when disabled: the picture and the
    // caption only, laid out as the style lays out a picture above a caption.
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const QRect area = rect().adjusted(frame, frame, -frame, -frame);
    QRect picture = area;
    picture.setHeight(iconSize().height() + 4);
    const QRect caption = area.adjusted(0, picture.height() - 1, 0, -1);

    QPainter painter(this);
    const QPixmap greyed = icon().pixmap(iconSize(), devicePixelRatioF(), QIcon::Disabled);
    style()->drawItemPixmap(&painter, picture, Qt::AlignCenter, greyed);

    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    painter.setFont(font());
    painter.setPen(QColor::fromRgba(DisabledShadow));
    painter.drawText(caption.translated(1, 1), flags, text());
    painter.setPen(QColor::fromRgba(DisabledText));
    painter.drawText(caption, flags, text());
}

} // namespace ui
