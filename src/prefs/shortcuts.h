// The shortcuts the Preferences dialog offers: their folders, their files
// and how the files are written and removed.
//
// A shortcut is a shell link (.lnk) and, beside it, a desktop entry of the
// same name (.desktop), since a shell link starts nothing on a freedesktop
// desktop. The two are written and removed together, but an entry of that
// name that the user made is left as it is; whether a shortcut exists is told
// by its shell link alone.
#pragma once

#include "platform/desktop.h"
#include "shared/constants.h"

#include <string>

namespace prefs {

inline constexpr const char* ProgramShortcutName = "ViradEved Quillon.lnk";
inline constexpr const char* CompanionShortcutName = "ViradEved Systray.lnk";
// The name of the program's icon in the desktop's icon theme, where the
// install puts it; the desktop entries show it.
extern const char* const ShortcutIconName;

struct ShortcutRow {
    const char* folder;   // the shell folder value
    const char* fileName; // the shortcut file in it
    const char* target;   // the file in the application folder it points to
    bool companion;       // the tray companion's row
};

// The three shortcuts, in the order they are handled.
inline constexpr ShortcutRow ShortcutRows[] = {
    {"Start Menu", ProgramShortcutName, shared::ProgramFileName, false},
    {"Desktop", ProgramShortcutName, shared::ProgramFileName, false},
    {"Startup", CompanionShortcutName, shared::CompanionFileName, true},
};

// The folder of a shell folder value ("Desktop", "Start Menu", "Startup"),
// ending in "/" (one is appended when it does not end in one). Empty when the
// desktop keeps no such folder, or one whose path the code page cannot hold
// (no link can name its files): the shortcut in it is then skipped, never put
// at the root of the file system.
std::string ShellFolderPath(platform::Desktop& desktop, const std::string& valueName);

// The desktop entry beside a shell link: ".desktop" in place of ".lnk".
std::string DesktopEntryPath(const std::string& linkPath);

// Writes a shell link at linkPath that points to target, with no arguments
// and the folder of target (up to and including its last "/") as working
// directory, and its desktop entry beside it, unless an entry there is the
// user's own. The link's folder is made first when it is missing. Each file is
// written whole under another name and then put in place. False when either
// cannot be written; neither is then left behind.
bool CreateShortcut(const std::string& linkPath, const std::string& target);

// Deletes the shell link to target, then its desktop entry, unless that is
// the user's own. False when the link is there and cannot be deleted; its
// desktop entry then stays with it.
bool DeleteShortcut(const std::string& linkPath, const std::string& target);

} // namespace prefs
