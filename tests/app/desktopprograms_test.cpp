// The real desktop's shell folders, taken from the user's XDG folders in a
// home of the test's own, and the programs it starts.
#include "gui_support/endpointscope.h"
#include "platform/desktop/realdesktop.h"
#include "platform/windows/windowlist.h"
#include "prefs/shortcuts.h"
#include "prefs/traycompanion.h"
#include "shared/codepage.h"
#include "shared/constants.h"
#include "support/tempdir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace pw = platform::windows;
using testsupport::WaitUntil;

namespace {

// A home of the test's own, its configuration and data folders inside.
class HomeScope {
public:
    // Points the three variables at the test's own folder. Only the configuration folder is made,
    // as DesktopFolder writes its file there; the data folder stays unmade, so a test can see
    // whether asking for a path creates it.
    HomeScope() {
        env_.Set("HOME", WithoutSlash(home_.Path()));
        env_.Set("XDG_CONFIG_HOME", home_.File("config"));
        env_.Set("XDG_DATA_HOME", home_.File("data"));
        fs::create_directory(home_.File("config"));
    }
    std::string File(const std::string& name) const { return home_.File(name); }
    // The line is stored unexpanded, as in XDG_DESKTOP_DIR="$HOME/Bureau"; putting the home in
    // place of $HOME is left to the reader of the file.
    void DesktopFolder(const std::string& line) {
        testsupport::WriteBytes(home_.File("config/user-dirs.dirs"),
                                "XDG_DESKTOP_DIR=\"" + line + "\"\n");
    }

private:
    // Drops the last character without looking at it, so the path must not be empty and must end
    // with a slash, as the temporary folder's does.
    static std::string WithoutSlash(std::string s) {
        s.pop_back();
        return s;
    }
    testsupport::TempDir home_;
    // Declared after the folder and so destroyed before it: the environment scope ends while the
    // folder still exists.
    testsupport::EnvironmentScope env_;
};

} // namespace

TEST(RealDesktop, ShellFoldersAreTheUsersDesktopApplicationsAndAutostartFolders) {
    HomeScope home;
    platform::RealDesktop desktop;
    // The applications and autostart folders are named before they are
    // there, and asking for them does not make them: the first shortcut
    // put there does.
    EXPECT_EQ(desktop.ShellFolder("Start Menu"), home.File("data/applications"));
    EXPECT_EQ(desktop.ShellFolder("Startup"), home.File("config/autostart"));
    EXPECT_FALSE(fs::exists(home.File("data/applications")));
    EXPECT_FALSE(fs::exists(home.File("config/autostart")));
    // The preferences' form of the path ends with a slash, ready for a file name to be added.
    EXPECT_EQ(prefs::ShellFolderPath(desktop, "Startup"), home.File("config/autostart/"));

    struct Case {
        const char* what;
        std::string userDirs; // the desktop line of user-dirs.dirs, none when empty
        std::string make;     // a folder to make first, in the home
        std::string desktop;  // the folder, in the home; none when empty
    };
    // In the last case "Desktop" exists but the user's file names "Bureau", which does not. The
    // answer is no folder: the usual one does not stand in for a missing choice.
    const std::vector<Case> cases = {
        {"no desktop folder", "", "", ""},
        {"the usual desktop folder", "", "Desktop", "Desktop"},
        {"the user's own desktop folder", "$HOME/Bureau", "Bureau", "Bureau"},
        {"the user's desktop folder is missing", "$HOME/Bureau", "Desktop", ""},
    };
    for (const Case& c : cases) {
        // Each case gets a new home while the desktop object stays the same, so the folders have
        // to be looked up at every call, not once at construction.
        HomeScope each;
        if (!c.userDirs.empty())
            each.DesktopFolder(c.userDirs);
        if (!c.make.empty())
            fs::create_directory(each.File(c.make));
        std::string expected = c.desktop.empty() ? "" : each.File(c.desktop);
        EXPECT_EQ(desktop.ShellFolder("Desktop"), expected) << c.what;
        // No folder stays an empty text; a slash added to it would name the root folder.
        EXPECT_EQ(prefs::ShellFolderPath(desktop, "Desktop"),
                  expected.empty() ? "" : expected + "/")
            << c.what;
        // The shortcut goes nowhere without a folder.
        EXPECT_FALSE(fs::exists(each.File("Desktop/ViradEved Quillon.lnk"))) << c.what;
    }
    EXPECT_EQ(desktop.ShellFolder("Programs"), "");
}

TEST(RealDesktop, ADesktopFolderTheCodePageCannotHoldIsRefusedByName) {
    HomeScope home;
    const std::string russian = "\xd0\xa0\xd0\xb0\xd0\xb1\xd0\xbe\xd1\x87\xd0\xb8\xd0\xb9 "
                                "\xd1\x81\xd1\x82\xd0\xbe\xd0\xbb"; // "Рабочий стол"
    home.DesktopFolder("$HOME/" + russian);
    fs::create_directory(home.File(russian));
    platform::RealDesktop desktop;
    // The code page is shared by the whole program, so it is remembered here and set back at the
    // end for the tests that follow.
    const int before = shared::CodePageNumber();
    // Code page 1252 has no Cyrillic letters, so the folder's name cannot be written in it; 1251,
    // used below, has them all.
    ASSERT_TRUE(shared::UseCodePage(1252));
    try {
        desktop.ShellFolder("Desktop");
        ADD_FAILURE() << "no refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"Desktop\""), std::string::npos) << e.what();
    }
    ASSERT_TRUE(shared::UseCodePage(1251));
    // The path comes back in code page bytes, not UTF-8: the folder's name takes 12 bytes here
    // instead of 23.
    EXPECT_EQ(desktop.ShellFolder("Desktop"), shared::Utf8ToCodePage(home.File(russian)));
    shared::UseCodePage(before);
}

TEST(RealDesktop, StartProgramFindsTheFileWhateverTheCaseOfItsName) {
    struct Case {
        std::string asked;
        bool starts;
    };
    // Only the case of the letters may differ. A character missing, an ending added or a folder in
    // front makes it another file, and the start reports false.
    const std::vector<Case> cases = {
        {"VivazidAverera.exe", true},      {"vivazidaverera.exe", true},
        {"VIVAZIDAVERERA.EXE", true},      {"vivazidaverera.ex", false},
        {"vivazidaverera.exe.old", false}, {"sub/vivazidaverera.exe", false},
    };
    for (const Case& c : cases) {
        testsupport::EndpointScope scope;
        testsupport::TempDir app;
        // copy_file copies the permissions too, so the copy can be executed.
        fs::copy_file(QUILLON_COMPANION_EXE, app.File(shared::CompanionFileName));
        platform::RealDesktop desktop;
        EXPECT_EQ(desktop.StartProgram(app.File(c.asked), app.Path()), c.starts) << c.asked;
        if (!c.starts)
            continue;
        // It runs on its own; it is asked to end as the phone book asks it.
        EXPECT_TRUE(WaitUntil([&] { return prefs::StopTrayCompanion(desktop); })) << c.asked;
        // Waits for the companion's endpoint to go before the scope and the program's folder are
        // removed at the end of the round.
        EXPECT_TRUE(WaitUntil([&] { return fs::is_empty(scope.Folder()); })) << c.asked;
    }
}

TEST(RealDesktop, AStartedProgramRunsInTheFolderGivenWithoutArgumentsOrActivationTokens) {
    testsupport::TempDir app;
    testsupport::TempDir work;
    testsupport::EnvironmentScope env;
    // Both variables are set in the test's own environment, so a started program that inherited
    // them would print them between the brackets.
    env.Set("DESKTOP_STARTUP_ID", "quillon-test_TIME1");
    env.Set("XDG_ACTIVATION_TOKEN", "token");
    const std::string report = app.File("report");
    // The script writes to a temporary name and then renames it, so the report appears only when
    // complete and waiting for it to exist is enough.
    testsupport::WriteBytes(app.File("Report.sh"),
                            "#!/bin/sh\n"
                            "{ pwd; echo \"$#\"; echo \"[$DESKTOP_STARTUP_ID]\"; "
                            "echo \"[$XDG_ACTIVATION_TOKEN]\"; } > \"$0.tmp\"\n"
                            "mv \"$0.tmp\" '" +
                                report + "'\n");
    fs::permissions(app.File("Report.sh"), fs::perms::owner_all);

    platform::RealDesktop desktop;
    ASSERT_TRUE(desktop.StartProgram(app.File("report.SH"), work.Path()));
    ASSERT_TRUE(WaitUntil([&] { return testsupport::Exists(report); }));
    std::string folder = work.Path();
    folder.pop_back();
    // The lines are the working folder, which pwd prints without the final slash, the count of
    // arguments, and the two variables, empty.
    EXPECT_EQ(testsupport::ReadBytes(report), folder + "\n0\n[]\n[]\n");
}
