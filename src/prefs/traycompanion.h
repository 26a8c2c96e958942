// What the program asks of the tray companion, the separate program
// VivazidAverera.exe in the application folder: to start, and to end.
#pragma once

#include "platform/desktop.h"

#include <cstdint>
#include <string>

namespace prefs {

// The title of the companion's top-level window.
inline constexpr const char* CompanionWindowTitle = "ViradEved Quillon Vivazid Averera";
// The companion answers the query with the shared acknowledgement value and
// ends on the end message; both parameters are 0.
inline constexpr uint32_t CompanionQuery = 0x0402;
inline constexpr uint32_t CompanionEnd = 0x0403;
// The start request names the companion's file in lower case; the desktop
// finds it without regard to case.
inline constexpr const char* CompanionStartName = "vivazidaverera.exe";

// Starts the companion on its own, without arguments, in appDir, and does not
// wait for it; false when it cannot be started (nothing is reported).
bool StartTrayCompanion(platform::Desktop& desktop, const std::string& appDir);

// Goes through the top-level windows in order and sends the end message to
// the first whose title is the companion's and that acknowledges the query;
// windows of that title that answer anything else, or nothing within the
// desktop's wait, are passed over. True when the end message was sent.
bool StopTrayCompanion(platform::Desktop& desktop);

} // namespace prefs
