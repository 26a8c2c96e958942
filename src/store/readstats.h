// What a reader of a list file has read, for tests and benchmarks that show
// what an operation reads.
#pragma once

#include <cstdint>

namespace store {

struct ReadStats {
    int64_t opens = 0;
    int64_t bytes = 0;
    // Names compared by insertion scans.
    int64_t scanned = 0;
};

} // namespace store
