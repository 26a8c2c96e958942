// The program's own folder as the program names its files: the folder of
// its executable, in the code page.
#pragma once

#include <optional>
#include <string>

// The executable's folder ending in "/"; nothing when the code page cannot
// hold its path, since no file of the program could then be named.
std::optional<std::string> ExecutableFolder();

// What the program says when the code page cannot hold its folder (UTF-8):
// the folder named as it is, in its own letters.
std::string ProgramFolderRefused(const std::string& folderUtf8);

// The executable's folder as it is, in UTF-8.
std::string ExecutableFolderUtf8();
