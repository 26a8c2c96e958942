#include "app/singleinstance.h"

#include "platform/desktop.h"
#include "shared/constants.h"
#include "shared/strings.h"

#include <optional>

namespace pw = platform::windows;

bool FindRunningCopy(platform::Desktop& desktop, const std::string& listFile) {
    const std::string wanted = shared::Trim(shared::MainWindowTitle);
    for (const pw::WindowInfo& window : desktop.ListWindows()) {
        if (window.title != wanted)
            continue;
        std::optional<int32_t> answer =
            desktop.SendWindowMessage(window.handle, shared::UM_RESTORE, 0, 0);
        if (answer != shared::AcknowledgeValue)
            continue;
        // A copy that cannot take the file (one of an older version) still
        // stands for the program: this one ends all the same, and says so.
        if (!listFile.empty() && desktop.SendWindowData(window.handle, shared::UM_OPENLIST,
                                                        listFile) != shared::AcknowledgeValue)
            desktop.ShowMessage("The running Quillon could not open \"" + listFile + "\".");
        std::optional<int32_t> app =
            desktop.SendWindowMessage(window.handle, shared::UM_GETAPPHANDLE, 0, 0);
        desktop.SetForegroundWindow(static_cast<pw::WindowHandle>(app.value_or(0)));
        return true;
    }
    return false;
}
