#include "ui/formparts.h"

#include <QFontInfo>
#include <QFrame>
#include <QLabel>

namespace ui {

QFont PixelFont(const QString& family, int px, bool bold, bool italic) {
    const bool serif = family.contains(QLatin1String("Times"));
    QFont f;
    f.setFamilies(
        {family, serif ? QStringLiteral("Liberation Serif") : QStringLiteral("Liberation Sans")});
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    // The dialog face is narrower than the stand-in of Arial's metrics; a
    // slight condensing keeps the designed captions within their designed
    // widths.
    if (family == QLatin1String("MS Sans Serif") && QFontInfo(f).family() != family)
        f.setStretch(95);
    return f;
}

QFrame* LoweredPanel(QWidget* parent, int left, int top, int width, int height) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setGeometry(left, top, width, height);
    return panel;
}

QLabel* CaptionLabel(QWidget* parent, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize();
    return label;
}

} // namespace ui
