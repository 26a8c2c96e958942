// The program in a real X server with a window manager, driven with real
// keys as a user drives it: its caption as the title bar shows it, its first
// place on the screen by its frame, and Ctrl with the physical key of a
// digit on another keyboard layout.
#include "catalogue/cataloguefile.h"
#include "store/listformat.h"
#include "support/listimage.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "support/wait.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using testsupport::FindOnPath;
using testsupport::RunProgram;

// One X server with openbox on a display of its own, for the length of a test.
class XSession {
public:
    XSession() {
        for (int n = 470; n < 500 && display_.empty(); ++n)
            if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
                !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                display_ = ":" + std::to_string(n);
        server_.start(QStringLiteral("Xvfb"),
                      {QString::fromStdString(display_), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1024x768x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        const std::string socket = "/tmp/.X11-unix/X" + display_.substr(1);
        ready_ = server_.waitForStarted() &&
                 testsupport::WaitUntil([&] { return std::filesystem::exists(socket); });
        if (!ready_)
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display_));
        manager_.setProcessEnvironment(env);
        manager_.start(QStringLiteral("openbox"), {});
        ready_ = manager_.waitForStarted();
        // The window manager takes its place before the program starts.
        ready_ = testsupport::WaitUntil([&] {
            return X({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") !=
                   std::string::npos;
        });
    }
    ~XSession() {
        for (QProcess* p : {&manager_, &server_}) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
        }
    }
    bool Ready() const { return ready_; }
    const std::string& Display() const { return display_; }

    // Runs an X client on the display; its output.
    std::string X(const std::vector<std::string>& argv) const {
        return RunProgram(argv, {"DISPLAY=" + display_}).out;
    }

private:
    std::string display_;
    QProcess server_;
    QProcess manager_;
    bool ready_ = false;
};

std::vector<int> Numbers(const std::string& text) {
    std::vector<int> out;
    std::string digits;
    for (char c : text + " ") {
        if ((c >= '0' && c <= '9') || (c == '-' && digits.empty())) {
            digits += c;
        } else if (!digits.empty() && digits != "-") {
            out.push_back(std::stoi(digits));
            digits.clear();
        } else {
            digits.clear();
        }
    }
    return out;
}

TEST(XSession, TheProgramAsTheUserSeesAndDrivesIt) {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "setxkbmap"})
        if (FindOnPath(tool).empty())
            GTEST_SKIP() << tool << " is not installed";
    XSession x;
    ASSERT_TRUE(x.Ready()) << "no X server on " << x.Display();

    testsupport::TempDir dir;
    std::filesystem::copy_file(QUILLON_EXE, dir.File("Quillon.exe"));
    testsupport::WriteBytes(dir.File("one.qln"), testsupport::ListImage({"ADAMS"}));
    testsupport::WriteBytes(dir.File("two.qln"), testsupport::ListImage({"YOUNG"}));
    catalogue::WriteCatalogue(catalogue::CataloguePath(dir.Path()),
                              {{"One", dir.File("one.qln")}, {"Two", dir.File("two.qln")}});
    testsupport::TempDir runtime;
    ::chmod(runtime.Path().c_str(), 0700);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(x.Display()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.Path()));
    program.setProcessEnvironment(env);
    program.start(QString::fromStdString(dir.File("Quillon.exe")), {});
    ASSERT_TRUE(program.waitForStarted());

    // The caption alone in the title bar.
    std::string window;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            std::istringstream found(x.X({"xdotool", "search", "--name", "^ViradEved Quillon$"}));
            return static_cast<bool>(found >> window);
        },
        10000));
    EXPECT_EQ(x.X({"xdotool", "getwindowname", window}), "ViradEved Quillon\n");

    // The frame in the middle of the screen, halves to even.
    std::vector<int> extents;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        extents = Numbers(x.X({"xprop", "-id", window, "_NET_FRAME_EXTENTS"}));
        return extents.size() == 4;
    }));
    QProcess::execute(QStringLiteral("sleep"), {QStringLiteral("0.5")}); // the window settles
    // The client area's place on the screen and its size.
    std::vector<int> geometry;
    {
        std::istringstream info(x.X({"xwininfo", "-id", window}));
        for (std::string line; std::getline(info, line);)
            for (const char* key :
                 {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"})
                if (line.find(key) != std::string::npos)
                    geometry.push_back(Numbers(line.substr(line.find(':') + 1)).at(0));
    }
    ASSERT_EQ(geometry.size(), 4u) << "left, top, width, height";
    const int frameLeft = geometry[0] - extents[0];
    const int frameTop = geometry[1] - extents[2];
    const int frameWidth = geometry[2] + extents[0] + extents[1];
    const int frameHeight = geometry[3] + extents[2] + extents[3];
    EXPECT_EQ(geometry[2], 542);
    EXPECT_EQ(geometry[3], 323);
    EXPECT_LE(std::abs(2 * frameLeft + frameWidth - 1024), 1) << frameLeft;
    EXPECT_LE(std::abs(2 * frameTop + frameHeight - 768), 1) << frameTop;

    // On a French layout the key of 2 types "é"; with Ctrl it opens the
    // second list, whose one listing Alt+D and Enter then delete.
    x.X({"setxkbmap", "fr"});
    x.X({"xdotool", "windowactivate", "--sync", window});
    x.X({"xdotool", "key", "--clearmodifiers", "ctrl+eacute"});
    x.X({"xdotool", "key", "--clearmodifiers", "alt+d"});
    std::string confirm;
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        std::istringstream found(x.X({"xdotool", "search", "--name", "^Are you sure\\?$"}));
        return static_cast<bool>(found >> confirm);
    }));
    // The window manager is told which title bar buttons each window asks
    // for (move, minimise and close for the main window; moving alone for the
    // confirmation), not every one.
    const auto functions = [&](const std::string& w) {
        const std::vector<int> hints =
            Numbers(x.X({"xprop", "-id", w, "-f", "_MOTIF_WM_HINTS", "32c", "_MOTIF_WM_HINTS"}));
        return hints.size() >= 2 ? hints[1] : -1;
    };
    EXPECT_EQ(functions(window), 0x4 | 0x8 | 0x20);
    EXPECT_EQ(functions(confirm), 0x4);
    // Enter answers Yes once the dialog has the keyboard.
    x.X({"xdotool", "windowactivate", "--sync", confirm});
    x.X({"xdotool", "key", "--window", confirm, "Return"});
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        return testsupport::ReadBytes(dir.File("two.qln")).size() ==
               static_cast<std::size_t>(store::HeadSize);
    })) << "the listing of the second list was not deleted; the focus was on "
        << x.X({"xdotool", "getwindowfocus", "getwindowname"});
    EXPECT_EQ(testsupport::NamesOf(testsupport::ReadBytes(dir.File("one.qln"))),
              std::vector<std::string>{"ADAMS"});

    program.terminate();
    if (!program.waitForFinished(5000))
        program.kill();
}

} // namespace
