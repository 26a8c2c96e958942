#include "prefs/traycompanion.h"

#include "shared/constants.h"
#include "shared/strings.h"

namespace prefs {

bool StartTrayCompanion(platform::Desktop& desktop, const std::string& appDir) {
    return desktop.StartProgram(appDir + CompanionStartName, appDir);
}

bool StopTrayCompanion(platform::Desktop& desktop) {
    const std::string wanted = shared::Trim(CompanionWindowTitle);
    for (const platform::windows::WindowInfo& window : desktop.ListWindows()) {
        if (window.title != wanted)
            continue;
        if (desktop.SendWindowMessage(window.handle, CompanionQuery, 0, 0) !=
            shared::AcknowledgeValue)
            continue;
        desktop.SendWindowMessage(window.handle, CompanionEnd, 0, 0);
        return true;
    }
    return false;
}

} // namespace prefs
