// quillon_bench: runs the benchmarks, then prints each cost as a ratio to its
// bound. QUILLON_BENCH_SIZES="10000,1000000,2000000",
// QUILLON_BENCH_IMPORT_ROWS and QUILLON_BENCH_DIR change the run.
#include "benchlists.h"
#include "results.h"

namespace bench {
void RegisterAll();
void RegisterSharing();
void RegisterTextFiles();
void RegisterSearch();
void RegisterQln();
void RegisterQlnStartUp();
} // namespace bench

int main(int argc, char** argv) {
    return bench::RunAndReport(argc, argv, "quillon_bench", [] {
        bench::RegisterAll();
        bench::RegisterSharing();
        bench::RegisterTextFiles();
        bench::RegisterSearch();
        bench::RegisterQln();
        bench::RegisterQlnStartUp();
    });
}
