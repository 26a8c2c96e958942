// quillon_bench: runs the benchmarks, then prints each cost as a ratio to its
// bound. QUILLON_BENCH_SIZES="10000,1000000,2000000",
// QUILLON_BENCH_IMPORT_ROWS and QUILLON_BENCH_DIR change the run.
#include "benchlists.h"
#include "results.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>

namespace bench {
void RegisterAll();
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bool pass = false;
    try {
        bench::RegisterAll();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        pass = bench::PrintTable();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillon_bench: %s\n", e.what());
    }
    bench::RemoveFolder();
    return pass ? 0 : 1;
}
