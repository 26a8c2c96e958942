// qln's command line: the words of a call sorted into a command, its
// arguments and its options, the command run, and a failure told in one
// "qln: ..." line with the exit status that the usage gives.
#pragma once

namespace qln {

// The whole of one call of qln; returns its exit status.
int Main(int argc, char** argv);

} // namespace qln
