#include "prefs/appfolders.h"

#include "platform/desktop.h"
#include "platform/files.h"

#include <exception>

namespace {

// The program's folder in the user's data folder.
constexpr const char* DataFolderName = "quillon/";

} // namespace

AppFolders ChooseAppFolders(platform::Desktop& desktop, const std::string& programFolder) {
    AppFolders folders{programFolder, programFolder, platform::CanCreateFilesIn(programFolder)};
    if (folders.writable)
        return folders;
    std::string base;
    try {
        base = desktop.ShellFolder("Local AppData");
    } catch (const std::exception&) {
        // A data folder the code page cannot hold names no file of the
        // program: it stays with its own folder.
        return folders;
    }
    if (base.empty())
        return folders;
    if (base.back() != '/')
        base += '/';
    folders.data = base + DataFolderName;
    folders.writable =
        platform::MakeFolder(folders.data) && platform::CanCreateFilesIn(folders.data);
    return folders;
}
