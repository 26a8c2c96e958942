/*
 * Starts a private Xvfb and a window manager as child processes, then looks at windows by running
 * command-line X clients and reading their printed output. The constructor goes in a fixed order:
 * check the tools, start the server, learn its display number, start the manager on that display,
 * wait for the manager to announce itself. A failed step leaves ready_ false and its reason in
 * why_. Queries go through X(), which relies on display_ being set, and most of them turn the text
 * into numbers with NumbersIn.
 */
#include "support/xserver.h"

#include "support/process.h"
#include "support/wait.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <sstream>
#include <thread>

namespace testsupport {

namespace {

// The tools needed whichever window manager is chosen; the constructor checks the additional ones
// for xfwm4 itself.
const char* const Tools[] = {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"};

// Starts argv[0] from PATH with the test's environment and these variables
// on top, standard input from /dev/null and its output into log; fd 3 goes
// to fd3Path when one is given. It leads a process group of its own, so that
// what it starts ends with it. The process id, or -1.
int Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::string& log, const std::string& fd3Path = "") {
    // Nothing of the test's own desktop session.
    std::vector<std::string> withoutSession = env;
    withoutSession.push_back("SESSION_MANAGER");
    std::vector<std::string> vars = EnvironmentWith(withoutSession);
    std::vector<std::string> args = argv;
    std::vector<char*> argp, envp;
    for (std::string& a : args)
        argp.push_back(a.data());
    // posix_spawnp wants arrays of pointers closed by a null. The pointers lead into args and
    // vars, so neither may change before the call.
    argp.push_back(nullptr);
    for (std::string& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Standard error shares the descriptor opened for standard output, so both end up in the one
    // log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!fd3Path.empty())
        posix_spawn_file_actions_addopen(&actions, 3, fd3Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own process id its group id, which is why Stop can signal the
    // group as -pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, so 0 is the only success.
    const int rc = posix_spawnp(&pid, argp[0], &actions, &attributes, argp.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Does not block; the call that answers true also reaps the child.
bool Exited(int pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

// Ends the process and its group.
void Stop(int pid) {
    // -1 stands for a process that was never started. Without this test, kill(-pid) would signal
    // process 1 for -1, and the test's own process group for 0.
    if (pid <= 0)
        return;
    ::kill(-pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!Exited(pid)) {
        if (std::chrono::steady_clock::now() >= end) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // What it started and left behind.
    ::kill(-pid, SIGKILL);
}

} // namespace

std::string MissingXTools() {
    std::string missing;
    for (const char* tool : Tools)
        if (FindOnPath(tool).empty())
            missing += (missing.empty() ? "" : " ") + std::string(tool);
    return missing;
}

// A minus counts only with a digit right after it, so "1024x768+10-5" gives 1024, 768, 10 and -5.
// A number too large for long long makes stoll throw.
std::vector<long long> NumbersIn(const std::string& text) {
    std::vector<long long> out;
    for (std::size_t i = 0; i < text.size();) {
        const bool minus = text[i] == '-' && i + 1 < text.size() &&
                           std::isdigit(static_cast<unsigned char>(text[i + 1]));
        if (!minus && !std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t used = 0;
        const bool hex = text.compare(i, 2, "0x") == 0;
        out.push_back(std::stoll(text.substr(i), &used, hex ? 16 : 10));
        // used covers the sign and the "0x" as well as the digits, so the scan goes on right
        // behind the number.
        i += used;
    }
    return out;
}

XServer::XServer(WindowManager manager) {
    std::string missing = MissingXTools();
    if (manager == WindowManager::Xfwm4)
        for (const char* tool : {"xfwm4", "dbus-run-session"})
            if (FindOnPath(tool).empty())
                missing += " " + std::string(tool);
    if (!missing.empty()) {
        why_ = "not installed: " + missing;
        return;
    }
    // Xvfb writes the number of the display it took to fd 3 once it takes
    // connections.
    const std::string number = dir_.File("display");
    server_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                    {}, dir_.File("server.log"), number);
    // The number is complete only with its newline; before that, a part of it could pass for a
    // shorter number. A server that exits ends the wait early, and the check for an empty result
    // below catches that case.
    if (server_ < 0 || !WaitUntil([&] {
            const std::string n = ReadBytes(number);
            return (!n.empty() && n.back() == '\n') || Exited(server_);
        })) {
        why_ = "Xvfb did not start";
        return;
    }
    const std::vector<long long> n = NumbersIn(ReadBytes(number));
    if (n.empty()) {
        why_ = "Xvfb took no display: " + ReadBytes(dir_.File("server.log"));
        return;
    }
    display_ = ":" + std::to_string(n[0]);
    // xfwm4 reads its settings through a session bus of its own; the
    // accessibility bus it would start is kept out.
    manager_ = manager == WindowManager::Openbox
                   ? Spawn({"openbox"}, {"DISPLAY=" + display_}, dir_.File("manager.log"))
                   : Spawn({"dbus-run-session", "--", "xfwm4", "--compositor=off"},
                           {"DISPLAY=" + display_, "NO_AT_BRIDGE=1", "HOME=" + dir_.Path()},
                           dir_.File("manager.log"));
    // The window manager names the window that shows it runs.
    ready_ = manager_ > 0 && WaitUntil([&] {
                 // xprop prints "window id" for this property only once it is set; until then its
                 // message lacks those words.
                 return X({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") !=
                        std::string::npos;
             });
    if (!ready_)
        why_ = "the window manager did not start on " + display_ + ": " +
               ReadBytes(dir_.File("manager.log"));
}

XServer::~XServer() {
    // The manager is a client of the server, so it goes first. dir_ is destroyed after this body,
    // so the logs outlive both processes.
    Stop(manager_);
    Stop(server_);
}

std::string XServer::X(const std::vector<std::string>& argv) const {
    // Exit status and error text are dropped, so callers judge by the standard output alone.
    return RunProgram(argv, {"DISPLAY=" + display_}).out;
}

std::string XServer::WaitForWindow(const std::string& pattern, int ms) const {
    std::string window;
    WaitUntil(
        [&] {
            // xdotool prints one window id per line; the extraction takes the first, and fails on
            // empty output, which keeps the wait going.
            std::istringstream found(X({"xdotool", "search", "--onlyvisible", "--name", pattern}));
            return static_cast<bool>(found >> window);
        },
        ms);
    return window;
}

bool XServer::Shown(const std::string& pattern) const {
    return !X({"xdotool", "search", "--onlyvisible", "--name", pattern}).empty();
}

bool XServer::WaitUntilGone(const std::string& pattern, int ms) const {
    return WaitUntil([&] { return !Shown(pattern); }, ms);
}

XServer::Rect XServer::ClientArea(const std::string& window) const {
    Rect r;
    std::istringstream info(X({"xwininfo", "-id", window}));
    for (std::string line; std::getline(info, line);) {
        // The label is cut off at its colon so that only the value is searched. In a line without
        // a colon, npos + 1 wraps to 0 and the whole line is taken.
        const std::vector<long long> n = NumbersIn(line.substr(line.find(':') + 1));
        if (n.empty())
            continue;
        const int value = static_cast<int>(n[0]);
        if (line.find("Absolute upper-left X:") != std::string::npos)
            r.left = value;
        else if (line.find("Absolute upper-left Y:") != std::string::npos)
            r.top = value;
        else if (line.find("Width:") != std::string::npos)
            r.width = value;
        else if (line.find("Height:") != std::string::npos)
            r.height = value;
    }
    return r;
}

XServer::Rect XServer::Frame(const std::string& window) const {
    std::vector<long long> extents; // left, right, top, bottom
    // Without a "=" in the output the property is not set yet; the text searched is then empty,
    // gives no numbers, and the wait goes on.
    if (!WaitUntil([&] {
            const std::string p = X({"xprop", "-id", window, "_NET_FRAME_EXTENTS"});
            extents =
                NumbersIn(p.substr(p.find('=') == std::string::npos ? p.size() : p.find('=')));
            return extents.size() == 4;
        }))
        return Rect{};
    const Rect c = ClientArea(window);
    // A client area at 100,120 of 300 x 200 with extents 1, 1, 20, 5 gives a frame at 99,100 of
    // 302 x 225.
    return Rect{c.left - static_cast<int>(extents[0]), c.top - static_cast<int>(extents[2]),
                c.width + static_cast<int>(extents[0] + extents[1]),
                c.height + static_cast<int>(extents[2] + extents[3])};
}

int XServer::MotifFunctions(const std::string& window) const {
    const std::string p =
        X({"xprop", "-id", window, "-f", "_MOTIF_WM_HINTS", "32c", "_MOTIF_WM_HINTS"});
    const std::size_t equals = p.find('=');
    if (equals == std::string::npos)
        return -1;
    // The first number holds the flags, the second the functions: "3, 44, 1, 0, 0" gives 44, while
    // "2, 0, 1, 0, 0" gives -1 because the lowest flag is not set.
    const std::vector<long long> hints = NumbersIn(p.substr(equals));
    // The functions count only where the flags say they are given.
    return hints.size() >= 2 && (hints[0] & 1) ? static_cast<int>(hints[1]) : -1;
}

std::string XServer::WmState(const std::string& window) const {
    const std::string p = X({"xprop", "-id", window, "WM_STATE"});
    for (const char* state : {"Normal", "Iconic"})
        if (p.find(std::string("window state: ") + state) != std::string::npos)
            return state;
    return "";
}

} // namespace testsupport
