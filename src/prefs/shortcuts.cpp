#include "prefs/shortcuts.h"

#include "platform/files.h"
#include "prefs/desktopentry.h"
#include "prefs/shelllink.h"
#include "shared/error.h"

namespace prefs {

const char* const ShortcutIconName = QUILLON_APP_ID;

namespace {

constexpr const char* LinkExtension = ".lnk";
constexpr const char* EntryExtension = ".desktop";

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string WithoutLinkExtension(const std::string& path) {
    return EndsWith(path, LinkExtension) ? path.substr(0, path.size() - 4) : path;
}

// The desktop entry of the shortcut at linkPath to target, as this program
// writes it.
std::string EntryFor(const std::string& linkPath, const std::string& target) {
    const std::string name =
        WithoutLinkExtension(linkPath.substr(platform::FolderOf(linkPath).size()));
    return EncodeDesktopEntry(name, target, platform::FolderOf(target), ShortcutIconName);
}

// Whether the desktop entry at path is one this program wrote for the
// shortcut: it carries the program's mark, or it is the entry of earlier
// versions, which wrote the same lines without the mark. Anything else there
// (an entry the user made by hand) is the user's.
bool IsOwnEntry(const std::string& path, const std::string& entry) {
    std::string text;
    try {
        text = platform::ReadWholeFile(path);
    } catch (const platform::FileError&) {
        return false;
    }
    const std::string mark = std::string(OwnEntryMark) + "\n";
    return text.find("\n" + mark) != std::string::npos ||
           text == entry.substr(0, entry.size() - mark.size());
}

// Makes the folder, and those above it, where they are missing.
bool MakeFolders(const std::string& folder) {
    if (folder.empty() || platform::WhatIsAt(folder) == platform::FileType::Folder)
        return true;
    return MakeFolders(platform::FolderOf(folder.substr(0, folder.size() - 1))) &&
           platform::MakeFolder(folder);
}

} // namespace

std::string ShellFolderPath(platform::Desktop& desktop, const std::string& valueName) {
    std::string folder;
    try {
        folder = desktop.ShellFolder(valueName);
    } catch (const std::exception&) {
        // A path the code page cannot hold: as no folder, for this shortcut
        // alone.
        return std::string();
    }
    if (folder.empty())
        return folder;
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string DesktopEntryPath(const std::string& linkPath) {
    return WithoutLinkExtension(linkPath) + EntryExtension;
}

bool CreateShortcut(const std::string& linkPath, const std::string& target) {
    const std::string entryPath = DesktopEntryPath(linkPath);
    std::string link, entry;
    try {
        link = EncodeShellLink(target, platform::FolderOf(target));
        entry = EntryFor(linkPath, target);
    } catch (const shared::Error& e) {
        if (e.Kind() != shared::ErrorKind::InvalidInput)
            throw;
        return false;
    }
    // An entry of that name that the user made stays as it is.
    const bool writeEntry = platform::WhatIsAt(entryPath) == platform::FileType::Nothing ||
                            IsOwnEntry(entryPath, entry);
    if (!MakeFolders(platform::FolderOf(linkPath)))
        return false;
    try {
        platform::ReplaceFile(linkPath, link);
    } catch (const platform::FileError&) {
        return false;
    }
    if (!writeEntry)
        return true;
    try {
        // Desktops start an entry on the desktop only when it may be
        // started as a program.
        platform::ReplaceFile(entryPath, entry, true);
    } catch (const platform::FileError&) {
        platform::DeleteFile(linkPath);
        return false;
    }
    return true;
}

bool DeleteShortcut(const std::string& linkPath, const std::string& target) {
    if (platform::FileExists(linkPath) && !platform::DeleteFile(linkPath))
        return false;
    const std::string entryPath = DesktopEntryPath(linkPath);
    std::string entry;
    try {
        entry = EntryFor(linkPath, target);
    } catch (const shared::Error& e) {
        // No entry of the program's names that target.
        if (e.Kind() != shared::ErrorKind::InvalidInput)
            throw;
        return true;
    }
    if (IsOwnEntry(entryPath, entry))
        platform::DeleteFile(entryPath);
    return true;
}

} // namespace prefs
