// The program in a real X server with a window manager, driven with real
// keys and clicks as a user drives it: its caption as the title bar shows it,
// where each window shows and which title bar buttons it asks for, each time
// it shows, the state the main window comes back in, Ctrl with the physical
// key of a digit on another keyboard layout, a program folder that the
// code page cannot hold, and letters typed and pasted into the name edit that
// the code page cannot hold.
#include "catalogue/cataloguefile.h"
#include "shared/constants.h"
#include "store/listformat.h"
#include "support/listimage.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "support/wait.h"
#include "x/xsession.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using testsupport::ProgramOnX;
using testsupport::TempDir;
using testsupport::XServer;

constexpr const char* MainTitle = "^ViradEved Quillon$";

// Motif functions: moving, minimising, closing.
constexpr int Move = 0x4, Minimize = 0x8, Close = 0x20;

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A folder of the program's own (it keeps its files beside itself) with a
// catalogue of lists in it, and a home of the user's for the desktop's
// folders, so nothing of the real user's is touched.
class Installed {
public:
    explicit Installed(const std::string& sub = "")
        : folder_(dir_.File(sub.empty() ? "" : sub + "/")) {
        std::filesystem::create_directories(folder_);
        std::filesystem::create_directories(home_.File("Desktop"));
        std::filesystem::copy_file(QUILLON_EXE, File(shared::ProgramFileName));
    }
    std::string File(const std::string& name) const { return folder_ + name; }
    const std::string& Folder() const { return folder_; }
    const TempDir& Home() const { return home_; }
    // Lists of these names, each holding the listings given, in the catalogue
    // in this order.
    void WithLists(const std::vector<std::pair<std::string, std::vector<std::string>>>& lists) {
        catalogue::ListCatalogue entries;
        for (const auto& [name, names] : lists) {
            testsupport::WriteBytes(File(name + ".qln"), testsupport::ListImage(names));
            entries.push_back({name, File(name + ".qln")});
        }
        catalogue::WriteCatalogue(catalogue::CataloguePath(folder_), entries);
    }
    // The program started on the X server from workingDir (its own folder
    // when none is given).
    std::unique_ptr<ProgramOnX> Start(std::vector<std::pair<std::string, std::string>> env = {},
                                      const std::string& workingDir = "") const {
        env.push_back({"HOME", home_.Path()});
        env.push_back({"XDG_CONFIG_HOME", home_.File(".config")});
        env.push_back({"XDG_DATA_HOME", home_.File(".local/share")});
        env.push_back({"XDG_DESKTOP_DIR", home_.File("Desktop")});
        return std::make_unique<ProgramOnX>(File(shared::ProgramFileName),
                                            workingDir.empty() ? folder_ : workingDir, env);
    }

private:
    TempDir dir_;
    TempDir home_;
    std::string folder_;
};

// Presses the keys one after the other in the window, once it is active. A
// popup menu that the first key opens is waited for before the next: a popup
// shows as one more window of the program.
void Keys(const XServer& x, const std::string& window, const std::vector<std::string>& keys,
          long long pid = 0) {
    auto shown = [&] {
        return testsupport::NumbersIn(
                   x.X({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}))
            .size();
    };
    x.X({"xdotool", "windowactivate", "--sync", window});
    const std::size_t before = pid ? shown() : 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i == 1 && pid)
            testsupport::WaitUntil([&] { return shown() > before; }, 5000);
        x.X({"xdotool", "key", "--clearmodifiers", keys[i]});
        Pause(150);
    }
}

// The window's frame once it stays where it is.
XServer::Rect SettledFrame(const XServer& x, const std::string& window) {
    XServer::Rect before = x.Frame(window), now = before;
    testsupport::WaitUntil([&] {
        Pause(150);
        now = x.Frame(window);
        const bool same = now.left == before.left && now.top == before.top &&
                          now.width == before.width && now.height == before.height;
        before = now;
        return same;
    });
    return now;
}

// Where a dialog's frame goes over its owner's: centred, halves to even.
std::pair<int, int> CentredOver(const XServer::Rect& owner, const XServer::Rect& dialog) {
    return {owner.left + static_cast<int>(std::nearbyint((owner.width - dialog.width) / 2.0)),
            owner.top + static_cast<int>(std::nearbyint((owner.height - dialog.height) / 2.0))};
}

class ProgramOnXTest : public testsupport::XSessionTest {};

} // namespace

// On a server of its own, since it changes the keyboard's layout.
TEST_F(ProgramOnXTest, TheCaptionThePlaceOnTheScreenAndCtrlWithTheKeyOfADigit) {
    const XServer own;
    ASSERT_TRUE(own.Ready()) << own.Why();
    Installed app;
    app.WithLists({{"one", {"ADAMS"}}, {"two", {"YOUNG"}}});
    auto program = app.Start({{"DISPLAY", own.Display()}});
    ASSERT_TRUE(program->Started());

    // The caption alone in the title bar.
    const std::string window = own.WaitForWindow(MainTitle);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(own.X({"xdotool", "getwindowname", window}), "ViradEved Quillon\n");

    // The frame in the middle of the screen, halves to even.
    const XServer::Rect client = own.ClientArea(window);
    const XServer::Rect frame = SettledFrame(own, window);
    EXPECT_EQ(client.width, 542);
    EXPECT_EQ(client.height, 323);
    const std::pair<int, int> centre = CentredOver({0, 0, 1024, 768}, frame);
    EXPECT_EQ(frame.left, centre.first);
    EXPECT_EQ(frame.top, centre.second);

    // On a French layout the key of 2 types "é"; with Ctrl it opens the
    // second list, whose one listing Alt+D and Enter then delete.
    own.X({"setxkbmap", "fr"});
    Keys(own, window, {"ctrl+eacute", "alt+d"});
    const std::string confirm = own.WaitForWindow("^Are you sure\\?$");
    ASSERT_FALSE(confirm.empty());
    // Enter answers Yes once the dialog has the keyboard.
    own.X({"xdotool", "windowactivate", "--sync", confirm});
    own.X({"xdotool", "key", "--window", confirm, "Return"});
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        return testsupport::ReadBytes(app.File("two.qln")).size() ==
               static_cast<std::size_t>(store::HeadSize);
    })) << "the listing of the second list was not deleted; the focus was on "
        << own.X({"xdotool", "getwindowfocus", "getwindowname"});
    EXPECT_EQ(testsupport::NamesOf(testsupport::ReadBytes(app.File("one.qln"))),
              std::vector<std::string>{"ADAMS"});
}

// Every dialog shows centred over the main window by both frames, from its
// first showing on, and asks the window manager for the title bar buttons
// it has (the main window: moving, minimising and closing; a dialog: moving
// alone, Manage Lists also its close box) each time it shows: the toolkit
// makes the window anew for every showing.
namespace {

void EveryDialogShowsCentredWithItsOwnTitleBarButtonsEachTime(const XServer& x) {
    Installed app;
    app.WithLists({{"home", {"ADAMS", "BAKER", "CLARK"}}});
    auto program = app.Start({{"DISPLAY", x.Display()}});
    ASSERT_TRUE(program->Started());
    const std::string main = x.WaitForWindow(MainTitle);
    ASSERT_FALSE(main.empty());
    EXPECT_EQ(x.MotifFunctions(main), Move | Minimize | Close);
    const XServer::Rect owner = SettledFrame(x, main);

    struct Dialog {
        const char* title;
        std::vector<std::string> open, close;
        int functions;
    };
    const std::vector<Dialog> dialogs = {
        {"^Torvic Soft - ViradEved Quillon$", {"alt+u", "Down", "Return"}, {"Escape"}, Move},
        {"^Advanced Search$", {"alt+s", "Down", "Down", "Return"}, {"alt+c"}, Move},
        {"^Reverse Look-up$", {"alt+s", "Down", "Return"}, {"alt+c"}, Move},
        {"^Preferences$", {"alt+o", "Down", "Down", "Return"}, {"alt+c"}, Move},
        {"^Add Listing$", {"alt+a"}, {"Escape"}, Move},
        {"^Are you sure\\?$", {"alt+d"}, {"Escape"}, Move},
        {"^Manage Lists$", {"alt+o", "Down", "Return"}, {"Escape"}, Move | Close},
    };
    for (const Dialog& d : dialogs) {
        for (int showing = 1; showing <= 2; ++showing) {
            SCOPED_TRACE(std::string(d.title) + ", showing " + std::to_string(showing));
            Keys(x, main, d.open, d.open.size() > 1 ? program->Pid() : 0);
            const std::string dialog = x.WaitForWindow(d.title);
            ASSERT_FALSE(dialog.empty());
            const XServer::Rect frame = SettledFrame(x, dialog);
            const std::pair<int, int> centre = CentredOver(owner, frame);
            EXPECT_EQ(frame.left, centre.first);
            EXPECT_EQ(frame.top, centre.second);
            EXPECT_EQ(x.MotifFunctions(dialog), d.functions);
            Keys(x, dialog, d.close);
            ASSERT_TRUE(x.WaitUntilGone(d.title));
            // The main window is back (Manage Lists hides it while it shows).
            ASSERT_FALSE(x.WaitForWindow(MainTitle).empty());
        }
    }
}

} // namespace

TEST_F(ProgramOnXTest, EveryDialogShowsCentredWithItsOwnTitleBarButtonsEachTime) {
    EveryDialogShowsCentredWithItsOwnTitleBarButtonsEachTime(x());
}

// The same under xfwm4, whose frames and buttons are its own.
TEST_F(ProgramOnXTest, EveryDialogShowsCentredWithItsOwnTitleBarButtonsUnderXfwm4Too) {
    const XServer xfwm4(XServer::WindowManager::Xfwm4);
    if (xfwm4.Why().rfind("not installed", 0) == 0)
        GTEST_SKIP() << xfwm4.Why();
    ASSERT_TRUE(xfwm4.Ready()) << xfwm4.Why();
    EveryDialogShowsCentredWithItsOwnTitleBarButtonsEachTime(xfwm4);
}

// Minimised by Escape and given back by the task bar, the main window is
// as any other shown window: showing it again (after Manage Lists) shows it,
// not its button on the task bar.
TEST_F(ProgramOnXTest, TheMainWindowGivenBackByTheTaskBarStaysShown) {
    Installed app;
    app.WithLists({{"home", {"ADAMS"}}});
    testsupport::WriteBytes(
        app.File(shared::PreferencesFileName),
        "AUTO-CONVERT\r\nYES\r\nESCAPEACTION\r\nMINIMIZE\r\nLOCAL DIAL\r\nNO\r\n");
    auto program = app.Start();
    ASSERT_TRUE(program->Started());
    const std::string main = x().WaitForWindow(MainTitle);
    ASSERT_FALSE(main.empty());
    // The preferences are read a moment after the window shows.
    Pause(500);

    Keys(x(), main, {"Escape"});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return x().WmState(main) == "Iconic"; }));
    // A task bar gives a window back by asking the window manager to
    // activate it.
    x().X({"xdotool", "windowactivate", "--sync", main});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return x().WmState(main) == "Normal"; }));

    Keys(x(), main, {"alt+o", "Down", "Return"}, program->Pid());
    const std::string manage = x().WaitForWindow("^Manage Lists$");
    ASSERT_FALSE(manage.empty());
    Keys(x(), manage, {"Escape"});
    ASSERT_TRUE(x().WaitUntilGone("^Manage Lists$"));
    EXPECT_FALSE(x().WaitForWindow(MainTitle, 5000).empty()) << "state " << x().WmState(main);
    EXPECT_EQ(x().WmState(main), "Normal");
}

// The name edit takes no character that the code page cannot hold, typed on
// the keyboard or pasted from the X clipboard: under Windows-1252 typed
// Cyrillic letters type nothing and a pasted text that holds them is
// refused with a message; under Windows-1251 both are taken, and Add saves
// them in its bytes.
TEST_F(ProgramOnXTest, TheNameEditTakesOnlyWhatTheCodePageHolds) {
    if (testsupport::FindOnPath("xclip").empty())
        GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh installs it)";
    const std::string zhuk = "\xD0\x96\xD0\xA3\xD0\x9A"; // ЖУК
    struct Case {
        const char* locale;
        std::string typed, pasted;
        bool refused;
        std::vector<std::string> names; // after Add, in the code page
    } cases[] = {
        {"C.UTF-8", zhuk + "A", zhuk, true, {"A", "ZED"}},
        {"ru_RU.UTF-8",
         zhuk.substr(0, 4),
         zhuk.substr(4) + "A",
         false,
         {"ZED", "\xC6\xD3\xCA"
                 "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        Installed app;
        app.WithLists({{"home", {"ZED"}}});
        auto program = app.Start({{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", c.locale}});
        ASSERT_TRUE(program->Started());
        const std::string main = x().WaitForWindow(MainTitle);
        ASSERT_FALSE(main.empty());
        x().X({"xdotool", "windowactivate", "--sync", main});
        Pause(300);

        x().X({"xdotool", "type", "--delay", "60", c.typed});
        const std::string clip = app.File("clip.txt");
        testsupport::WriteBytes(clip, c.pasted);
        x().X({"xclip", "-selection", "clipboard", "-i", clip});
        Pause(200);
        x().X({"xdotool", "key", "--clearmodifiers", "ctrl+v"});
        if (c.refused) {
            const std::string box = x().WaitForWindow("^Quillon$");
            ASSERT_FALSE(box.empty()) << "no message for the pasted text";
            Keys(x(), box, {"Return"});
            ASSERT_TRUE(x().WaitUntilGone("^Quillon$"));
        }
        // Add opens with what the name edit holds; Save keeps it.
        Keys(x(), main, {"alt+a"});
        const std::string add = x().WaitForWindow("^Add Listing$");
        ASSERT_FALSE(add.empty());
        Keys(x(), add, {"alt+s"});
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            return testsupport::NamesOf(testsupport::ReadBytes(app.File("home.qln"))).size() == 2;
        }));
        EXPECT_EQ(testsupport::NamesOf(testsupport::ReadBytes(app.File("home.qln"))), c.names);
    }
}

// Started from a folder named in a script that the code page cannot hold,
// and from elsewhere: the program says so and runs on, writes nothing
// anywhere, and offers neither Manage Lists nor Preferences, whose work is
// to write.
TEST_F(ProgramOnXTest, AProgramFolderTheCodePageCannotHoldWritesNothingAnywhere) {
    Installed app("\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0"); // "Папка"
    TempDir elsewhere;
    auto program = app.Start({{"LC_ALL", "C"}}, elsewhere.Path());
    ASSERT_TRUE(program->Started());
    const std::string box = x().WaitForWindow("^Quillon$");
    ASSERT_FALSE(box.empty()) << "no message";
    Keys(x(), box, {"Return"});
    ASSERT_TRUE(x().WaitUntilGone("^Quillon$"));
    const std::string main = x().WaitForWindow(MainTitle);
    ASSERT_FALSE(main.empty());

    // The Options popup: a click on Manage Lists or on Preferences does
    // nothing at all.
    for (int item : {0, 1}) {
        SCOPED_TRACE(item == 0 ? "Manage Lists" : "Preferences");
        std::string popup;
        Keys(x(), main, {"alt+o"});
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            for (long long w :
                 testsupport::NumbersIn(x().X({"xdotool", "search", "--onlyvisible", "--pid",
                                               std::to_string(program->Pid())})))
                if (std::to_string(w) != main)
                    popup = std::to_string(w);
            return !popup.empty();
        }));
        // Three items of one height.
        const XServer::Rect r = x().ClientArea(popup);
        x().X({"xdotool", "mousemove", "--sync", std::to_string(r.left + r.width / 2),
               std::to_string(r.top + r.height * (2 * item + 1) / 6), "click", "1"});
        Pause(1000);
        EXPECT_FALSE(x().Shown("^Manage Lists$"));
        EXPECT_FALSE(x().Shown("^Preferences$"));
        ASSERT_FALSE(x().Shown("^Quillon$")) << "a message";
        // Escape closes the popup (without one it would close the program).
        if (x().X({"xwininfo", "-id", popup}).find("IsViewable") != std::string::npos)
            x().X({"xdotool", "key", "Escape"});
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return x().X({"xwininfo", "-id", popup}).find("IsViewable") == std::string::npos;
        }));
    }
    // The preferences would be read (and made) a moment after the start.
    Pause(500);
    EXPECT_EQ(elsewhere.Entries(), std::vector<std::string>{});
    std::vector<std::string> inFolder;
    for (const auto& e : std::filesystem::directory_iterator(app.Folder()))
        inFolder.push_back(e.path().filename().string());
    EXPECT_EQ(inFolder, std::vector<std::string>{shared::ProgramFileName});
    EXPECT_EQ(app.Home().Entries(), std::vector<std::string>{"Desktop"});
    EXPECT_TRUE(program->Running());
}

// A window whose content is narrow (a message box of a few words, the tray
// companion's window where there is no tray) is still as wide as its title
// needs beside the title bar's icon and buttons, which take about eight
// lines of the title's bold face here: the window manager would cut the
// title otherwise.
TEST_F(ProgramOnXTest, NarrowWindowsAreWideEnoughForTheirTitles) {
    QFont bold = QGuiApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    auto needs = [&](const std::string& title) {
        return metrics.horizontalAdvance(QString::fromStdString(title)) + 8 * metrics.height();
    };

    Installed app; // no catalogue: "No lists to load!"
    std::filesystem::copy_file(QUILLON_COMPANION_EXE, app.File(shared::CompanionFileName));
    auto program = app.Start();
    ASSERT_TRUE(program->Started());
    const std::string box = x().WaitForWindow("^Quillon$");
    ASSERT_FALSE(box.empty());
    EXPECT_GE(x().ClientArea(box).width, needs("Quillon"));

    ProgramOnX companion(app.File(shared::CompanionFileName), app.Folder());
    ASSERT_TRUE(companion.Started());
    const std::string window = x().WaitForWindow("^ViradEved Quillon Vivazid Averera$");
    ASSERT_FALSE(window.empty());
    EXPECT_GE(x().ClientArea(window).width, needs("ViradEved Quillon Vivazid Averera"));
}

// Where no private folder for the window endpoints can be had, no running
// copy could be found, nor this one by the next: the program says so and
// does not start.
TEST_F(ProgramOnXTest, WithoutAPrivateEndpointFolderTheProgramSaysSoAndDoesNotStart) {
    Installed app;
    app.WithLists({{"home", {"ZED"}}});
    TempDir cache;
    std::filesystem::permissions(cache.Path(), std::filesystem::perms::all);
    auto program = app.Start(
        {{"QUILLON_ENDPOINT_DIR", ""}, {"XDG_RUNTIME_DIR", ""}, {"XDG_CACHE_HOME", cache.Path()}});
    ASSERT_TRUE(program->Started());
    const std::string box = x().WaitForWindow("^Quillon$");
    ASSERT_FALSE(box.empty()) << "no message";
    EXPECT_FALSE(x().Shown(MainTitle));
    Keys(x(), box, {"Return"});
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !program->Running(); }));
    EXPECT_FALSE(x().Shown(MainTitle));
    EXPECT_EQ(cache.Entries(), std::vector<std::string>{});
}
