// The colours the program's own windows are designed in, whatever the
// desktop's theme: light grey windows and buttons with black text, white
// edits and lists with black text, navy selections with white text (the
// classic desktop scheme). A window that sets colours of its own takes this
// palette whole, so that none of its colours comes from a theme that its own
// colours were not chosen against; its controls inherit it.
#pragma once

#include <QPalette>

namespace ui {

QPalette ClassicPalette();

} // namespace ui
