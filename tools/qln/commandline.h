// qln's command line: the words of a call sorted into a command, its
// arguments and its options, the command run, and a failure told in one
// "qln: ..." line with the exit status that the usage gives.
#pragma once

#include "usage.h"

#include <vector>

namespace qln {

// A command that a part of qln runs (CommandInfo::part), with its handler.
struct PartCommand {
    const char* name;
    Handler run;
};

// The whole of one call of qln; returns its exit status. A part of qln calls
// it too, with the commands it runs.
int Main(int argc, char** argv, const std::vector<PartCommand>& held = {});

} // namespace qln
