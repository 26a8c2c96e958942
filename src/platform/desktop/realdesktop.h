// The desktop the program runs on.
#pragma once

#include "platform/desktop.h"

namespace platform {

// Holds no state of its own: window calls go on to the functions in platform/windows, addresses to
// QDesktopServices.
class RealDesktop : public Desktop {
public:
    void ShowMessage(const std::string& text) override;
    // Unlike ShowMessage, passes its text on without converting it from the code page.
    void ShowUtf8Message(const std::string& text) override;
    std::string ChooseListFile(const std::string& startFolder) override;
    void OpenAddress(const std::string& text) override;
    void RequestCall(const std::string& number, const std::string& application,
                     const std::string& calledParty, const std::string& comment) override;
    // An unknown name gives "", and asking for "Local AppData" creates that folder when it is
    // missing.
    std::string ShellFolder(const std::string& name) override;
    // The file name may differ in case from the one on disk; an exact match wins.
    bool StartProgram(const std::string& path, const std::string& workingDir) override;
    std::vector<windows::WindowInfo> ListWindows() override;
    std::optional<int32_t> SendWindowMessage(windows::WindowHandle window, uint32_t msg,
                                             int64_t wparam, int64_t lparam) override;
    std::optional<int32_t> SendWindowData(windows::WindowHandle window, uint32_t msg,
                                          const std::string& data) override;
    bool SetForegroundWindow(windows::WindowHandle window) override;
};

} // namespace platform
