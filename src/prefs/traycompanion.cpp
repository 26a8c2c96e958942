/*
 * Starts, finds and ends the tray companion through the desktop object, keeping no state of its
 * own. Stopping builds on finding, so a stop looks through the windows afresh and does not rely on
 * an earlier start.
 */
#include "prefs/traycompanion.h"

#include "shared/constants.h"
#include "shared/strings.h"

namespace prefs {

bool StartTrayCompanion(platform::Desktop& desktop, const std::string& appDir) {
    return desktop.StartProgram(appDir + CompanionStartName, appDir);
}

std::optional<platform::windows::WindowHandle> FindTrayCompanion(platform::Desktop& desktop) {
    const std::string wanted = shared::Trim(CompanionWindowTitle);
    // The title test comes first, so windows with another title are not sent the query.
    for (const platform::windows::WindowInfo& window : desktop.ListWindows())
        if (window.title == wanted && desktop.SendWindowMessage(window.handle, CompanionQuery, 0,
                                                                0) == shared::AcknowledgeValue)
            return window.handle;
    return std::nullopt;
}

bool StopTrayCompanion(platform::Desktop& desktop) {
    const std::optional<platform::windows::WindowHandle> companion = FindTrayCompanion(desktop);
    if (!companion)
        return false;
    desktop.SendWindowMessage(*companion, CompanionEnd, 0, 0);
    return true;
}

} // namespace prefs
