// Every writer of the program's files, each as one change of files in a
// folder through the program's own code, for the tests that watch how the
// change reaches the disk.
#pragma once

#include "support/powerloss.h"

#include <functional>
#include <string>
#include <vector>

namespace durability {

struct Writer {
    std::string name;
    // The folder's files before the change (all on disk).
    testsupport::FolderImage before;
    // The names of the files the change writes.
    std::vector<std::string> targets;
    // The change in the folder (its path ends in "/"); throws when it fails.
    std::function<void(const std::string& folder)> change;
    // How it writes: a new copy put in place, or one write into the file.
    enum class Way { Replaces, CreatesNew, InPlace } way = Way::Replaces;
    // The change holds the target's writer lock (a target that exists).
    bool locked = true;
};

std::vector<Writer> Writers();

} // namespace durability
