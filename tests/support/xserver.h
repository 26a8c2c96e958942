// A private X server with a window manager, for the tests that watch windows
// where users see them: Xvfb on a display it picks itself (it takes the first
// one that no other server holds, so two test processes never meet), openbox
// on it, and the X clients with which the tests look at windows and press keys
// and buttons as a user does.
#pragma once

#include "support/tempdir.h"

#include <string>
#include <vector>

namespace testsupport {

// The X tools the tests run; the names of those not on PATH, "" when all are.
std::string MissingXTools();

class XServer {
public:
    // openbox, the tests' own; xfwm4, the window manager of Xfce, for
    // contrast (it draws title bar buttons by the hints a window gives).
    enum class WindowManager { Openbox, Xfwm4 };

    // Starts the server and the window manager and waits until the window
    // manager has taken the screen (1024 x 768).
    explicit XServer(WindowManager manager = WindowManager::Openbox);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Ready() const { return ready_; }
    // What went wrong when it is not ready.
    const std::string& Why() const { return why_; }
    // ":N".
    const std::string& Display() const { return display_; }

    // Runs an X client on the display; its standard output.
    std::string X(const std::vector<std::string>& argv) const;

    // The first shown window whose title matches the pattern (a regular
    // expression, as xdotool takes it), once there is one; "" when none is
    // shown within ms.
    std::string WaitForWindow(const std::string& pattern, int ms = 20000) const;
    // Whether a window whose title matches is shown now.
    bool Shown(const std::string& pattern) const;
    // Waits until no window whose title matches is shown; false when one
    // still is after ms.
    bool WaitUntilGone(const std::string& pattern, int ms = 20000) const;

    struct Rect {
        int left = 0, top = 0, width = 0, height = 0;
    };
    // The client area on the screen.
    Rect ClientArea(const std::string& window) const;
    // The window with the frame the window manager put around it, once the
    // window manager has said how wide that frame is; all 0 when it has not
    // within the wait.
    Rect Frame(const std::string& window) const;
    // The functions of the title bar the window asks the window manager for
    // (_MOTIF_WM_HINTS); -1 when it asks for none.
    int MotifFunctions(const std::string& window) const;
    // The window manager's state of the window: "Normal", "Iconic" or "" (not
    // managed).
    std::string WmState(const std::string& window) const;

private:
    TempDir dir_;
    std::string display_;
    std::string why_;
    int server_ = -1;
    int manager_ = -1;
    bool ready_ = false;
};

// The whole numbers in a text, in order ("0x" numbers in hexadecimal).
std::vector<long long> NumbersIn(const std::string& text);

} // namespace testsupport
