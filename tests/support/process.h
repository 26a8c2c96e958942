// Other programs run by the tests as separate processes: started with exactly
// the arguments given (never through a shell), their output read back whole.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ProcessOutcome {
    // The exit status; -1 when the program could not start or did not exit.
    int status = -1;
    std::string out;
    std::string err;
};

// The test's environment, each "NAME=VALUE" of env set on top of it and each
// "NAME" alone removed, as "NAME=VALUE" entries.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& env);

// Runs argv[0] (looked up on PATH when it names no folder) with standard input
// from /dev/null. Each "NAME=VALUE" of env is set for it on top of the test's
// own environment; a "NAME" alone removes that variable.
ProcessOutcome RunProgram(const std::vector<std::string>& argv,
                          const std::vector<std::string>& env = {});

// The path of a program on PATH; empty when there is none.
std::string FindOnPath(const std::string& name);

// The lines of a program's output, without their line ends.
std::vector<std::string> LinesOf(const std::string& text);

} // namespace testsupport
