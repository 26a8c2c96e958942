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

} // namespace

std::string ShellFolderPath(platform::Desktop& desktop, const std::string& valueName) {
    std::string folder = desktop.ShellFolder(valueName);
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
    const std::string workingDir = platform::FolderOf(target);
    const std::string entryPath = DesktopEntryPath(linkPath);
    std::string link, entry;
    try {
        link = EncodeShellLink(target, workingDir);
        std::string name =
            WithoutLinkExtension(linkPath.substr(platform::FolderOf(linkPath).size()));
        entry = EncodeDesktopEntry(name, target, workingDir, ShortcutIconName);
    } catch (const shared::Error& e) {
        if (e.Kind() != shared::ErrorKind::InvalidInput)
            throw;
        return false;
    }
    try {
        platform::ReplaceFile(linkPath, link);
    } catch (const platform::FileError&) {
        return false;
    }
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

bool DeleteShortcut(const std::string& linkPath) {
    if (platform::FileExists(linkPath) && !platform::DeleteFile(linkPath))
        return false;
    platform::DeleteFile(DesktopEntryPath(linkPath));
    return true;
}

} // namespace prefs
