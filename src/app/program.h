// The windows of the program, created once in their order and kept until the
// program ends. The main window comes first; each window owns the dialogs it
// opens.
#pragma once

#include "app/phonebookwindow.h"

#include <memory>
#include <string>

namespace platform {
class Desktop;
}

// Creates every window, wires each dialog to its owner, runs the main
// window's start-up sequence and returns the main window, which holds them
// all. appDir is left empty by the program (the executable's folder) and
// given by tests.
std::unique_ptr<PhoneBookWindow> CreateProgramWindows(platform::Desktop& desktop,
                                                      const std::string& appDir = std::string());
