// qln's command line: the words of a call sorted into a command, its
// arguments and its options, the command run, and a failure told in one
// "qln: ..." line with the exit status that the usage gives.
#pragma once

#include "usage.h"

#include <vector>

namespace qln {

// A command of the table whose handler the program holds itself, and with
// it the libraries that only that command needs (print, with Qt Gui).
struct ProgramCommand {
    const char* name;
    Handler run;
};

// The whole of one call of qln; returns its exit status.
int Main(int argc, char** argv, const std::vector<ProgramCommand>& own = {});

} // namespace qln
