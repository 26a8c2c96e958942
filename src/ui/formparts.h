// Pieces the forms are built of: fonts of the designed typefaces, lowered
// panels and caption labels.
#pragma once

#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace ui {

// Gives a control its name from the layout tables, as its objectName, so it
// can be found by that name.
template <class Widget> Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The designed typeface first, then one of the same metrics where it is
// missing (Liberation Serif for Times New Roman, Liberation Sans for the rest).
QFont PixelFont(const QString& family, int px, bool bold = false, bool italic = false);

// A panel with a lowered bevel at its place.
QFrame* LoweredPanel(QWidget* parent, int left, int top, int width, int height);

// A caption label sized to its text, which it shows as it is.
QLabel* CaptionLabel(QWidget* parent, const QString& text, int left, int top);

} // namespace ui
