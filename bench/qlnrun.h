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

// How the peak memory of the run is taken.
enum class Peak {
    // As the kernel counts it for the child when it ends, which counts in
    // what this process held when it started the child.
    AtEnd,
    // The program's own peak (VmHWM), read every few milliseconds while it
    // runs: what it held itself, but its time is then a few milliseconds
    // coarser.
    Watched,
};

// Runs qln with these arguments to its end, its standard output kept.
QlnRun RunQln(const std::vector<std::string>& args, Peak peak = Peak::AtEnd);
// The same with another build of it, or another program.
QlnRun RunQlnAt(const std::string& program, const std::vector<std::string>& args,
                Peak peak = Peak::AtEnd);

} // namespace bench
