// The common look of the list definition dialogs: a fixed client area, the
// dialog font, a title bar without buttons, panels with a lowered bevel and
// buttons that Enter presses only where they are marked to.
#pragma once

#include "ui/formparts.h"

#include <QString>

class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace catalogue::forms {

void SetupListDialog(QDialog* dialog, const QString& caption, int width, int height);
using ui::LoweredPanel;
QPushButton* DialogButton(QWidget* parent, const QString& caption, int left, int top, int width,
                          int height);
// Caption labels of the dialogs.
inline QLabel* DialogLabel(QWidget* parent, const QString& text, int left, int top) {
    return ui::CaptionLabel(parent, text, left, top);
}

} // namespace catalogue::forms
