// Everything the program asks of the desktop, behind one interface: a
// message box, the choice of a list file, opening an address, a call
// request, the shell folders, starting a program and the window list. The
// program uses the real desktop (platform/desktop/realdesktop.h); tests pass
// one that records what was asked and answers as the test says.
//
// Texts are bytes of the system code page, as everywhere in the program.
#pragma once

#include "platform/windowinfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Desktop {
public:
    virtual ~Desktop() = default;

    // A message box with the one text, the application title and OK; returns
    // once the user has pressed OK.
    virtual void ShowMessage(const std::string& text) = 0;
    // The same for a text in UTF-8, for the messages that must name what the
    // code page cannot hold: the program's own folder, and the refusals of
    // the readers of cards and rows, which speak UTF-8.
    virtual void ShowUtf8Message(const std::string& text) = 0;

    // Asks the user for a list file, starting in startFolder: the chosen
    // path, or "" when the user cancels (or chose a file whose path the code
    // page cannot hold, which the desktop has said).
    virtual std::string ChooseListFile(const std::string& startFolder) = 0;

    // Hands a text to the desktop to open as an address (a web page, a mail
    // to write). Nothing comes back and nothing is reported.
    virtual void OpenAddress(const std::string& text) = 0;

    // Asks the desktop's telephony handler to place a voice call. Nothing
    // comes back and nothing is reported.
    virtual void RequestCall(const std::string& number, const std::string& application,
                             const std::string& calledParty, const std::string& comment) = 0;

    // The folder of a shell folder ("Desktop", "Start Menu", "Startup", and
    // "Local AppData", where programs keep the user's files) as the desktop
    // keeps it; "" when it keeps none. The Start Menu and Startup folders may
    // not be there yet: the first shortcut put there makes them. Throws when
    // its path holds a character that the code page cannot hold.
    virtual std::string ShellFolder(const std::string& name) = 0;

    // Starts a program on its own, without arguments, in workingDir; false
    // when it cannot be started.
    virtual bool StartProgram(const std::string& path, const std::string& workingDir) = 0;

    // The top-level windows of the user's desktop, in the window system's
    // order, each with its title read now.
    virtual std::vector<windows::WindowInfo> ListWindows() = 0;
    // Sends a message and waits for its answer; nothing when the window does
    // not answer.
    virtual std::optional<int32_t> SendWindowMessage(windows::WindowHandle window, uint32_t msg,
                                                     int64_t wparam, int64_t lparam) = 0;
    // Sends a message that carries bytes (a path, say) and waits for its
    // answer; nothing when the window does not answer.
    virtual std::optional<int32_t> SendWindowData(windows::WindowHandle window, uint32_t msg,
                                                  const std::string& data) = 0;
    // Brings a window to the foreground; false when its program did not take
    // the request.
    virtual bool SetForegroundWindow(windows::WindowHandle window) = 0;
};

} // namespace platform
