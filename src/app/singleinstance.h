// Keeps one copy of the program running: a starting copy looks for the main
// window of a running one and brings it to the front.
#pragma once

namespace platform {
class Desktop;
}

#include <string>

// Looks through the top-level windows in order for one whose trimmed title is
// the main window's title and that acknowledges UM_RESTORE; hands it the list
// file to open (UM_OPENLIST) when one is given, brings that copy's
// application window to the foreground and returns true. False when no
// window acknowledges.
bool FindRunningCopy(platform::Desktop& desktop, const std::string& listFile = std::string());
