// The peak resident memory of the process, as the kernel keeps it.
#pragma once

#include <functional>

namespace bench {

// Gives free memory back to the system and starts the peak anew from what
// the process holds now.
void ResetPeakMemory();
// The peak resident memory since the last reset, in KiB (-1 when unknown).
long PeakMemoryKiB();
// The growth of the peak resident memory while f runs, in MiB, measured in a
// child process so that nothing of the benchmark's own memory counts.
// Throws when f fails.
double ChildPeakGrowthMiB(const std::function<void()>& f);

} // namespace bench
