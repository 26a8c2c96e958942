// A button of the main window's toolbar: a picture above its caption. When
// disabled it looks as the toolbar buttons of the desktop the program was
// designed for: the picture greyed and the caption engraved, grey with a white
// shadow one pixel down and to the right, so it stays readable on the grey
// window.
#pragma once

#include <QToolButton>

namespace ui {

class ToolbarButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;

    static constexpr QRgb DisabledText = 0xff808080; // (128, 128, 128)
    static constexpr QRgb DisabledShadow = 0xffffffff;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui
