// The peak resident memory of the process, as the kernel keeps it.
#pragma once

namespace bench {

// Gives free memory back to the system and starts the peak anew from what
// the process holds now.
void ResetPeakMemory();
// The peak resident memory since the last reset, in KiB (-1 when unknown).
long PeakMemoryKiB();

} // namespace bench
