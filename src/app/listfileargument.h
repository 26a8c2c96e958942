// The one argument the program takes: a list file to open, as the desktop
// entry gives it when a list is opened from a file manager ("quillon
// FILE.qln"). Nothing else of the command line is read.
#pragma once

#include <string>

struct ListFileArgument {
    // Given more than one argument: the program refuses to start.
    bool tooMany = false;
    // The file's absolute path in the code page; empty when none is given or
    // it is refused.
    std::string path;
    // Why a file given is refused, for a message.
    std::string refusal;
};

// Reads the arguments the toolkit has left (argv[0] the program).
ListFileArgument ReadListFileArgument(int argc, char** argv);

// The usage told on standard error for too many arguments.
inline constexpr const char* ListFileUsage = "usage: quillon [LIST-FILE]\n";
