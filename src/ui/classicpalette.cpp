/*
 * Builds a fixed palette of grey surfaces, white fields and a navy selection, independent of the
 * desktop's colours. Each role is set for all three colour groups; only the text roles and the
 * selection's background differ, turning grey when disabled.
 */
#include "ui/classicpalette.h"

namespace ui {

QPalette ClassicPalette() {
    QPalette p;
    const QColor grey(192, 192, 192), greyText(128, 128, 128);
    // The selection looks the same with or without the focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = g == QPalette::Disabled;
        p.setColor(g, QPalette::Window, grey);
        p.setColor(g, QPalette::WindowText, off ? greyText : Qt::black);
        p.setColor(g, QPalette::Base, Qt::white);
        p.setColor(g, QPalette::AlternateBase, QColor(240, 240, 240));
        p.setColor(g, QPalette::Text, off ? greyText : Qt::black);
        p.setColor(g, QPalette::PlaceholderText, greyText);
        p.setColor(g, QPalette::Button, grey);
        p.setColor(g, QPalette::ButtonText, off ? greyText : Qt::black);
        p.setColor(g, QPalette::BrightText, Qt::white);
        // Light and Dark are the pair that styles commonly use for the lit and shaded edges of
        // raised and sunken frames, so they must stay lighter and darker than the grey of Window
        // and Button for the relief to show.
        p.setColor(g, QPalette::Light, Qt::white);
        p.setColor(g, QPalette::Midlight, QColor(223, 223, 223));
        p.setColor(g, QPalette::Mid, QColor(160, 160, 160));
        p.setColor(g, QPalette::Dark, greyText);
        p.setColor(g, QPalette::Shadow, Qt::black);
        p.setColor(g, QPalette::Highlight, off ? greyText : QColor(0, 0, 128));
        p.setColor(g, QPalette::HighlightedText, Qt::white);
        p.setColor(g, QPalette::ToolTipBase, QColor(255, 255, 225));
        p.setColor(g, QPalette::ToolTipText, Qt::black);
        p.setColor(g, QPalette::Link, QColor(0, 0, 255));
        p.setColor(g, QPalette::LinkVisited, QColor(128, 0, 128));
    }
    return p;
}

} // namespace ui
