// What the program asks of the tray companion, the separate program
// VivazidAverera.exe in the application folder: to start, and to end.
#pragma once

#include "platform/desktop.h"

#include <cstdint>
#include <optional>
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

// The window of a running companion: going through the top-level windows in
// order, the first whose title is the companion's and that acknowledges the
// query; windows of that title that answer anything else, or nothing within
// the desktop's wait, are passed over. Nothing when none acknowledges. A
// companion that starts looks for one and ends when it finds it.
std::optional<platform::windows::WindowHandle> FindTrayCompanion(platform::Desktop& desktop);

// Sends the end message to the window FindTrayCompanion finds. True when the
// end message was sent.
bool StopTrayCompanion(platform::Desktop& desktop);

} // namespace prefs
