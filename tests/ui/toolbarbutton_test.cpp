#include "ui/toolbarbutton.h"

#include "ui/formparts.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// A red picture, as the toolbar's pictures are coloured.
QIcon RedPicture() {
    QPixmap picture(32, 28);
    picture.fill(Qt::red);
    return QIcon(picture);
}

// Counts the pixels of a colour in part of an image.
int Count(const QImage& image, const QRect& part, QRgb colour) {
    int n = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

} // namespace

// Disabled, the caption is engraved (grey with a white shadow below and to
// its right) and the picture greyed, so both stay readable on the grey
// toolbar.
TEST(ToolbarButton, ADisabledButtonIsEngravedAndGreyed) {
    ui::ToolbarButton button;
    button.setGeometry(0, 0, 45, 46);
    button.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button.setIcon(RedPicture());
    button.setIconSize(QSize(32, 28));
    button.setText(QStringLiteral("&Delete"));
    button.setFont(ui::PixelFont(QStringLiteral("MS Sans Serif"), 11));
    button.setAutoRaise(true);
    QPalette grey = button.palette();
    grey.setColor(QPalette::Button, QColor(192, 192, 192));
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    button.setPalette(grey);
    button.setAutoFillBackground(true);

    button.setEnabled(false);
    const QImage disabled = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect caption(0, 30, 45, 16);
    const QRect picture(0, 0, 45, 30);
    EXPECT_GT(Count(disabled, caption, ui::ToolbarButton::DisabledText), 5);
    EXPECT_GT(Count(disabled, caption, ui::ToolbarButton::DisabledShadow), 5);
    EXPECT_EQ(Count(disabled, picture, qRgb(255, 0, 0)), 0) << "the picture keeps its colour";

    button.setEnabled(true);
    const QImage enabled = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(Count(enabled, picture, qRgb(255, 0, 0)), 100);
    EXPECT_EQ(Count(enabled, caption, ui::ToolbarButton::DisabledShadow), 0);
}
