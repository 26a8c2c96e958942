// The built qln run by the benchmarks as a program of its own.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct QlnRun {
    int status = -1;    // the exit status; -1 when it could not start or did not exit
    double seconds = 0; // from its start to its end
    long peakKiB = 0;   // the peak resident memory of the process
    std::string out;    // its standard output
};

// Runs qln with these arguments to its end, its standard output kept.
QlnRun RunQln(const std::vector<std::string>& args);
// The same with another build of it.
QlnRun RunQlnAt(const std::string& program, const std::vector<std::string>& args);

} // namespace bench
