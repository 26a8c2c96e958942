/*
 * Gathers what the benchmarks measure and turns it into the table and the exit status of the run.
 * Benchmarks hand in raw costs and bounds while they run; nothing is judged until the table is
 * printed, where each row's value is set against its limit. RunAndReport holds the order together:
 * register, run, print, remove the folder. The rows and notes live in static lists without a lock,
 * so they must be filled from one thread at a time.
 */
#include "results.h"

#include "benchlists.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <thread>
#include <vector>

namespace bench {

namespace {

struct Result {
    std::string operation;
    std::string size;
    double cost;
    double bound;
    double limit;
    Kind kind;
};

std::vector<Result>& Results() {
    static std::vector<Result> results;
    return results;
}

std::string Time(double s) {
    char text[32];
    if (s < 1e-3)
        std::snprintf(text, sizeof text, "%.1f us", s * 1e6);
    else if (s < 1)
        std::snprintf(text, sizeof text, "%.2f ms", s * 1e3);
    else
        std::snprintf(text, sizeof text, "%.3f s", s);
    return text;
}

std::string PerSecond(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f /s", v);
    return text;
}

std::string MiB(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", v);
    return text;
}

std::vector<std::string>& Notes() {
    static std::vector<std::string> notes;
    return notes;
}

} // namespace

void Note(const std::string& text) {
    for (const std::string& n : Notes())
        if (n == text)
            return;
    Notes().push_back(text);
}

void Record(const std::string& operation, const std::string& size, double cost, double bound,
            double limit, Kind kind) {
    // Operation and size together are the key. A repeated result is overwritten where it stands,
    // so the row keeps its place in the table and the last values count.
    for (Result& r : Results())
        if (r.operation == operation && r.size == size) {
            r = {operation, size, cost, bound, limit, kind};
            return;
        }
    Results().push_back({operation, size, cost, bound, limit, kind});
}

static std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos)
            return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

bool PrintTable() {
    // Stays true when there are no rows at all.
    bool all = true;
    std::printf("\nmachine: %u cores, %s\n", std::thread::hardware_concurrency(),
                CpuModel().c_str());
    std::printf("\n| %-44s | %-12s | %-11s | %-11s | %-10s | %-9s | %-4s |\n", "operation", "size",
                "cost", "bound", "ratio", "limit", "");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(),
                std::string(14, '-').c_str(), std::string(13, '-').c_str(),
                std::string(13, '-').c_str(), std::string(12, '-').c_str(),
                std::string(11, '-').c_str(), std::string(6, '-').c_str());
    for (const Result& r : Results()) {
        bool ratio = r.kind != Kind::ExtraMiB;
        bool time = r.kind == Kind::Ratio;
        // Each kind is turned round so that smaller is better, and one comparison serves them all.
        // A rate of 50 a second against a bound of 100 gives 2.00, 3 s against 2 s gives 1.50, and
        // 20 MiB against 14 gives +6.0 MiB. A divisor of 0 gives the value 0 instead of a division
        // by zero.
        double value = r.kind == Kind::Rate ? (r.cost > 0 ? r.bound / r.cost : 0)
                       : ratio              ? (r.bound > 0 ? r.cost / r.bound : 0)
                                            : r.cost - r.bound;
        bool pass = value <= r.limit;
        all = all && pass;
        char v[32], l[32];
        if (ratio) {
            std::snprintf(v, sizeof v, "%.2f", value);
            // One decimal, or two where the limit has them (1.15).
            const bool tenths =
                r.limit * 10 == static_cast<double>(static_cast<long>(r.limit * 10));
            std::snprintf(l, sizeof l, tenths ? "%.1f" : "%.2f", r.limit);
        } else {
            std::snprintf(v, sizeof v, "%+.1f MiB", value);
            std::snprintf(l, sizeof l, "+%.0f MiB", r.limit);
        }
        auto shown = [&](double x) {
            return time ? Time(x) : r.kind == Kind::Rate ? PerSecond(x) : MiB(x);
        };
        std::printf("| %-44s | %-12s | %-11s | %-11s | %-10s | %-9s | %-4s |\n",
                    r.operation.c_str(), r.size.c_str(), shown(r.cost).c_str(),
                    shown(r.bound).c_str(), v, l, pass ? "PASS" : "FAIL");
    }
    if (!Notes().empty())
        std::printf("\n");
    for (const std::string& n : Notes())
        std::printf("%s\n", n.c_str());
    std::fflush(stdout);
    return all;
}

// Only exact multiples are shortened: 2000000 gives "2M", 1500000 gives "1500k" and 1234 stays
// "1234". Different sizes therefore never share a text, which matters because Record tells rows
// apart by it.
std::string SizeText(int64_t n) {
    if (n >= 1000000 && n % 1000000 == 0)
        return std::to_string(n / 1000000) + "M";
    if (n >= 1000 && n % 1000 == 0)
        return std::to_string(n / 1000) + "k";
    return std::to_string(n);
}

int RunAndReport(int argc, char** argv, const char* program, void (*registerAll)()) {
    // Initialize takes the library's own flags out of argv, so whatever is left is unknown and
    // ends the program before any benchmark is registered.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Remains false when anything below throws; the table is then not printed and the status is 1.
    bool pass = false;
    try {
        registerAll();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        pass = PrintTable();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    }
    // Outside the try block, so the folder is removed after a failure as well.
    RemoveFolder();
    return pass ? 0 : 1;
}

} // namespace bench
