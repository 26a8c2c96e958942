// The parts of qln: programs beside it that run the commands which need
// libraries no other command loads (print, with Qt Gui), so that every other
// command starts as a small tool starts. A part is qln's own command line
// built with the handlers of its commands (Main with PartCommand,
// commandline.h) and those libraries; the command table names it
// (CommandInfo::part), and qln, once it has found the words of the call
// sound, runs it in its own place with the same words: its output, its
// messages and its exit status are those of the call.
//
// A new part NAME for a command: the command's entry in the table with a
// null handler and part "qln-NAME"; a main that calls
// Main(argc, argv, {{"COMMAND", Handler}}); and quillon_qln_part(qln-NAME
// SOURCES ... LIBRARIES ...) in tools/qln/CMakeLists.txt, which builds it
// beside qln and installs it there.
#pragma once

#include "usage.h"

#include <string>
#include <vector>

namespace qln {

// Runs the part that holds command in place of qln, given the words of the
// call after the program's name; returns only by throwing Refusal, when the
// part cannot be started (or this build has none).
[[noreturn]] void StartPart(const CommandInfo& command, const std::vector<std::string>& words);

} // namespace qln
