// The shortcut files read back by the desktop's own tools: the shell link by
// lnkinfo, the desktop entry by desktop-file-validate; what a failed write
// leaves (nothing), and the shell folder paths.
#include "platform/files.h"
#include "prefs/desktopentry.h"
#include "prefs/shortcuts.h"
#include "shared/codepage.h"
#include "support/filefaults.h"
#include "support/process.h"
#include "support/recordingdesktop.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

using Names = std::vector<std::string>;

// The "name : value" lines of lnkinfo, names without their tabs.
std::map<std::string, std::string> LinkFields(const std::string& output) {
    std::map<std::string, std::string> fields;
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        std::string line = output.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? output.size() : end + 1;
        std::size_t colon = line.find(" : ");
        if (colon == std::string::npos)
            colon = line.find("\t: ");
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        name.erase(0, name.find_first_not_of('\t'));
        name.erase(name.find_last_not_of("\t ") + 1);
        fields[name] = line.substr(colon + 3);
    }
    return fields;
}

// lnkinfo's name of the code page in force: "windows-1252".
std::string CodePageOption() {
    std::string name = shared::CodePageName();
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string EntryLine(const std::string& entry, const std::string& key) {
    std::size_t at = entry.find("\n" + key + "=");
    if (at == std::string::npos)
        return "";
    at += key.size() + 2;
    return entry.substr(at, entry.find('\n', at) - at);
}

} // namespace

TEST(CreateShortcut, TheLinkAndItsEntryReadBackAsTheTargetInItsFolder) {
    struct Case {
        const char* what;
        std::string folder; // the application folder (never made), in the test's folder
        std::string file;
        std::string exec; // the Exec line of the entry, the test's folder as "@"
    };
    const std::vector<Case> cases = {
        {"plain", "app/", "Quillon.exe", "\"@app/Quillon.exe\""},
        {"spaces", "My Phone Book/", "VivazidAverera.exe", "\"@My Phone Book/VivazidAverera.exe\""},
        {"what a shell or the entry would read", "a$b`c\"d\\e%f'g;h/", "Quillon.exe",
         "\"@a\\\\$b\\\\`c\\\\\"d\\\\\\\\e%%f'g;h/Quillon.exe\""},
        {"the system code page", "Caf\xe9 \x80/", "Quillon.exe",
         "\"@Caf\xc3\xa9 \xe2\x82\xac/Quillon.exe\""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string shortcuts = dir.Path();
        const std::string appDir = dir.Path() + c.folder;
        const std::string target = appDir + c.file;
        const std::string link = shortcuts + prefs::ProgramShortcutName;

        ASSERT_TRUE(prefs::CreateShortcut(link, target)) << c.what;
        EXPECT_EQ(dir.Entries(), (Names{"ViradEved Quillon.desktop", "ViradEved Quillon.lnk"}))
            << c.what;

        testsupport::ProcessOutcome info =
            testsupport::RunProgram({"lnkinfo", "-c", CodePageOption(), link});
        ASSERT_EQ(info.status, 0) << c.what << "\n" << info.out << info.err;
        std::map<std::string, std::string> fields = LinkFields(info.out);
        EXPECT_EQ(fields["Local path"], shared::CodePageToUtf8(target)) << c.what;
        EXPECT_EQ(fields["Working directory"], shared::CodePageToUtf8(appDir)) << c.what;
        EXPECT_EQ(fields.count("Command line arguments"), 0u) << c.what << "\n" << info.out;
        EXPECT_EQ(info.out.find("arguments"), std::string::npos) << c.what;
        EXPECT_NE(info.out.find("Contains a working directory string"), std::string::npos)
            << c.what;
        // The show command, the little-endian 32-bit field at 0x3C of the
        // link's header, is SW_SHOWNORMAL (1); lnkinfo does not read it.
        const std::string bytes = ReadBytes(link);
        ASSERT_GE(bytes.size(), 0x4Cu) << c.what;
        EXPECT_EQ(bytes.substr(0x3C, 4), std::string("\x01\0\0\0", 4)) << c.what;

        const std::string entryPath = shortcuts + "ViradEved Quillon.desktop";
        testsupport::ProcessOutcome valid =
            testsupport::RunProgram({"desktop-file-validate", entryPath});
        EXPECT_EQ(valid.status, 0) << c.what << "\n" << valid.out << valid.err;
        EXPECT_EQ(valid.out + valid.err, "") << c.what;
        std::string entry = ReadBytes(entryPath);
        EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << c.what;
        EXPECT_EQ(EntryLine(entry, "Type"), "Application") << c.what;
        EXPECT_EQ(EntryLine(entry, "Name"), "ViradEved Quillon") << c.what;
        std::string exec = c.exec;
        exec.replace(exec.find('@'), 1, dir.Path());
        EXPECT_EQ(EntryLine(entry, "Exec"), exec) << c.what;
        std::string folder = shared::CodePageToUtf8(appDir);
        std::string escaped;
        for (char ch : folder)
            escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
        EXPECT_EQ(EntryLine(entry, "Path"), escaped) << c.what;
        EXPECT_EQ(EntryLine(entry, "Icon"), prefs::ShortcutIconName) << c.what;
        // A desktop starts an entry on the desktop only when it may be
        // started as a program.
        struct stat st;
        ASSERT_EQ(::stat(entryPath.c_str(), &st), 0);
        EXPECT_NE(st.st_mode & S_IXUSR, 0u) << c.what;
    }
}

TEST(CreateShortcut, AFailureAtAnyStepLeavesNeitherFileNorScratch) {
    TempDir dir;
    const std::string link = dir.File("ViradEved Systray.lnk");
    const std::string target = "/opt/quillon/VivazidAverera.exe";
    int step = 1;
    for (;; ++step) {
        ASSERT_LT(step, 100) << "never succeeds";
        testsupport::FailAtStep(step);
        if (prefs::CreateShortcut(link, target))
            break;
        EXPECT_EQ(dir.Entries(), Names{}) << "step " << step;
    }
    testsupport::ResetSteps();
    // The shell link and the entry, each written, flushed and renamed.
    EXPECT_EQ(step, 7);
    EXPECT_EQ(dir.Entries(), (Names{"ViradEved Systray.desktop", "ViradEved Systray.lnk"}));
}

TEST(CreateShortcut, WhatCannotBeWrittenFailsAndLeavesTheFolderAsItWas) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> prepare;
        std::string linkName;
        std::string target;
        Names entries; // the folder afterwards
    };
    const std::vector<Case> cases = {
        {"the folder cannot be made", [](const TempDir& d) { WriteBytes(d.File("file"), "x"); },
         "file/menu/ViradEved Quillon.lnk", "/opt/q/Quillon.exe", Names{"file"}},
        {"the program's own entry is read-only",
         [](const TempDir& d) {
             WriteBytes(d.File("x.desktop"),
                        prefs::EncodeDesktopEntry("x", "/old/Quillon.exe", "/old/", "x"));
             ::chmod(d.File("x.desktop").c_str(), 0444);
         },
         "x.lnk", "/opt/q/Quillon.exe", Names{"x.desktop"}},
        {"a line break in the target", [](const TempDir&) {}, "x.lnk",
         "/opt/q\nExec=/bin/sh/Quillon.exe", Names{}},
        {"a zero byte in the target", [](const TempDir&) {}, "x.lnk",
         std::string("/opt/q\0/Quillon.exe", 19), Names{}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        c.prepare(dir);
        EXPECT_FALSE(prefs::CreateShortcut(dir.File(c.linkName), c.target)) << c.what;
        EXPECT_EQ(dir.Entries(), c.entries) << c.what;
    }
}

// The folder of a shortcut that the desktop names before it is there is
// made with the first shortcut put there, with the folders above it.
TEST(CreateShortcut, MakesTheMissingFolderOfTheLink) {
    TempDir dir;
    const std::string link = dir.File("share/applications/ViradEved Quillon.lnk");
    ASSERT_TRUE(prefs::CreateShortcut(link, "/opt/q/Quillon.exe"));
    EXPECT_TRUE(testsupport::Exists(link));
    EXPECT_TRUE(testsupport::Exists(dir.File("share/applications/ViradEved Quillon.desktop")));
}

// A desktop entry of the shortcut's name is the program's own when it carries
// its mark or is the entry earlier versions wrote without one; any other is
// the user's, and neither making nor removing the shortcut touches it.
TEST(Shortcuts, AnEntryTheUserMadeIsLeftAsItIs) {
    const std::string target = "/opt/q/Quillon.exe";
    const std::string handMade = "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n";
    // Earlier versions wrote the lines of today's entry without the mark.
    auto legacy = [&](const TempDir&) {
        const std::string entry =
            prefs::EncodeDesktopEntry("s", target, "/opt/q/", prefs::ShortcutIconName);
        return entry.substr(0, entry.size() - std::string(prefs::OwnEntryMark).size() - 1);
    };
    struct Case {
        const char* what;
        std::function<std::string(const TempDir&)> entry; // before; none when empty
        bool own;
    };
    const std::vector<Case> cases = {
        {"made by hand", [&](const TempDir&) { return handMade; }, false},
        {"the program's, left without its link",
         [&](const TempDir&) {
             return prefs::EncodeDesktopEntry("s", "/old/Quillon.exe", "/old/", "x");
         },
         true},
        {"an earlier version's", legacy, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string entryPath = dir.File("s.desktop");
        const std::string before = c.entry(dir);
        WriteBytes(entryPath, before);
        ASSERT_TRUE(prefs::CreateShortcut(dir.File("s.lnk"), target)) << c.what;
        EXPECT_TRUE(testsupport::Exists(dir.File("s.lnk"))) << c.what;
        const std::string written = ReadBytes(entryPath);
        if (c.own)
            EXPECT_EQ(EntryLine(written, "Exec"), "\"/opt/q/Quillon.exe\"") << c.what;
        else
            EXPECT_EQ(written, before) << c.what;

        ASSERT_TRUE(prefs::DeleteShortcut(dir.File("s.lnk"), target)) << c.what;
        EXPECT_EQ(dir.Entries(), c.own ? Names{} : Names{"s.desktop"}) << c.what;
    }
}

TEST(DeleteShortcut, RemovesTheLinkAndItsEntryTogether) {
    struct Case {
        const char* what;
        Names before;
        Names after;
    };
    const std::vector<Case> cases = {
        {"both", {"s.desktop", "s.lnk"}, {}},
        {"the link alone", {"s.lnk"}, {}},
        {"an entry left without its link", {"s.desktop"}, {}},
        {"neither", {}, {}},
        {"other shortcuts stay",
         {"other.desktop", "other.lnk", "s.lnk"},
         {"other.desktop", "other.lnk"}},
    };
    const std::string target = "/opt/q/Quillon.exe";
    for (const Case& c : cases) {
        TempDir dir;
        for (const std::string& name : c.before)
            WriteBytes(dir.File(name),
                       prefs::EncodeDesktopEntry("x", target, "/opt/q/", prefs::ShortcutIconName));
        EXPECT_TRUE(prefs::DeleteShortcut(dir.File("s.lnk"), target)) << c.what;
        EXPECT_EQ(dir.Entries(), c.after) << c.what;
    }
}

TEST(ShellFolderPath, EndsInOneSeparatorAndIsEmptyWithoutAFolder) {
    testsupport::RecordingDesktop desktop;
    desktop.shellFolders = {{"Desktop", "/home/u/Desktop"},
                            {"Start Menu", "/home/u/.local/share/applications/"},
                            {"Startup", "/"}};
    EXPECT_EQ(prefs::ShellFolderPath(desktop, "Desktop"), "/home/u/Desktop/");
    EXPECT_EQ(prefs::ShellFolderPath(desktop, "Start Menu"), "/home/u/.local/share/applications/");
    EXPECT_EQ(prefs::ShellFolderPath(desktop, "Startup"), "/");
    // No folder at all: no path, so the shortcut never lands at the root.
    EXPECT_EQ(prefs::ShellFolderPath(desktop, "Programs"), "");
}
