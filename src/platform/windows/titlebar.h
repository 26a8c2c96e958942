// What the window manager is told about a window each time it shows: the
// buttons of its title bar, as the window asks for them, and the state it
// starts out in.
#pragma once

class QString;
class QWidget;

namespace platform::windows {

// From now on, each time the window is about to show (and now, when it shows
// already): tells the window manager which functions the window offers,
// those of the title bar buttons its flags ask for (minimise, maximise,
// close, the system menu), moving always, resizing only when its size is not
// fixed; and that it starts out normal unless it is shown minimised.
//
// On X11 the toolkit makes the window anew for each showing of a dialog and
// offers every function to a window that asks for no button, and the window
// manager then shows every button; and once a window was minimised the
// toolkit leaves it to start out minimised, so a window given back by the
// task bar would come back minimised the next time it is shown. Elsewhere
// this does nothing. The native window is never made early: a window made
// before its first showing is placed by its client area, not by its frame.
void KeepWindowManagerHints(QWidget* window);

// The width a window needs for the window manager to show the whole title in
// its title bar, beside the window's icon and its buttons (the title bars of
// the desktop are drawn in a bold face of the desktop's font).
int TitleBarWidth(const QString& title);

} // namespace platform::windows
