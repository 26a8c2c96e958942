#include "peakmemory.h"

#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>

namespace bench {

void ResetPeakMemory() {
    // Free memory goes back to the system first, so that memory an operation
    // reuses counts as well.
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

long PeakMemoryKiB() {
    const std::string key = "VmHWM:";
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

} // namespace bench
