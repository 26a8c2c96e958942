// What the benchmarks measured, each cost beside the bound it is measured
// against in the same run, and the table printed after the run.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

enum class Kind {
    Ratio,    // cost / bound, at most the limit
    ExtraMiB, // cost - bound in MiB, at most the limit
    RatioMiB, // cost / bound, both in MiB, at most the limit
    Rate,     // cost and bound in units a second: bound / cost, at most the limit
};

// Records (or replaces) one result; costs in seconds, in MiB for ExtraMiB
// and RatioMiB, or in units a second for Rate.
void Record(const std::string& operation, const std::string& size, double cost, double bound,
            double limit, Kind kind = Kind::Ratio);
// A line printed under the table (rows left out, and why); each text once.
void Note(const std::string& text);
// Prints the table: operation, size, cost, bound, ratio, limit, PASS/FAIL.
// Returns true when every row passes.
bool PrintTable();

// A size as the table shows it: "10k", "2M".
std::string SizeText(int64_t n);

// Runs the benchmarks that registerAll registers, prints the table and removes
// the generated lists. The exit status: 0 when every row passes.
int RunAndReport(int argc, char** argv, const char* program, void (*registerAll)());

} // namespace bench
