// The keys of the keyboard as the window system reports them.
#pragma once

#include <cstdint>

namespace platform {

// The digit 1 to 9 of a key of the main keyboard row (not the numeric
// keypad), from the physical key the window system reports, whatever the
// layout makes it type (on a French layout the key of 2 types "é"); 0 for
// every other key, and for a scan code of 0 (none reported).
int MainRowDigit(uint32_t nativeScanCode);

} // namespace platform
