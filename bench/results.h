// What the benchmarks measured, each cost beside the bound it is measured
// against in the same run, and the table printed after the run.
#pragma once

#include <string>

namespace bench {

enum class Kind {
    Ratio,    // cost / bound, at most the limit
    ExtraMiB, // cost - bound in MiB, at most the limit
};

// Records (or replaces) one result; costs in seconds, or in MiB for ExtraMiB.
void Record(const std::string& operation, const std::string& size, double cost, double bound,
            double limit, Kind kind = Kind::Ratio);
// Prints the table: operation, size, cost, bound, ratio, limit, PASS/FAIL.
// Returns true when every row passes.
bool PrintTable();

} // namespace bench
