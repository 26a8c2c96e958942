/*
 * Turns the folder of the executable into the code page prefix for the program's file names, or
 * into the text of a refusal; Qt knows the folder only once the application object exists.
 */
#include "app/programfolder.h"

#include "shared/codepage.h"

#include <QCoreApplication>

std::string ExecutableFolderUtf8() {
    return QCoreApplication::applicationDirPath().toStdString();
}

std::optional<std::string> ExecutableFolder() {
    std::optional<std::string> dir = shared::Utf8ToCodePage(ExecutableFolderUtf8());
    if (!dir)
        return std::nullopt;
    // File names are appended directly: "/opt/q" becomes "/opt/q/", while "/" stays as it is.
    if (dir->empty() || dir->back() != '/')
        *dir += '/';
    return dir;
}

std::string ProgramFolderRefused(const std::string& folderUtf8) {
    return shared::CannotHold("The program's folder \"" + folderUtf8 + "\"") +
           ". Quillon keeps its lists' catalogue and its preferences there and names its own "
           "files by it, so it shows no list and saves nothing: move it to a folder whose name "
           "the code page holds.";
}
