// The buttons of a window's title bar, as the window asks for them.
#pragma once

class QWidget;

namespace platform::windows {

// Tells the window manager which functions the window offers: those of the
// title bar buttons its flags ask for (minimise, maximise, close, the system
// menu), moving always, resizing only when its size is not fixed. On X11 the
// toolkit offers every function to a window that asks for no button, and the
// window manager then shows every button; elsewhere this does nothing. Called
// once the window's flags are set.
void ShowAskedTitleBarButtons(QWidget* window);

} // namespace platform::windows
