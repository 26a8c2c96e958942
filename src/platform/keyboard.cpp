#include "platform/keyboard.h"

namespace platform {

int MainRowDigit(uint32_t nativeScanCode) {
#ifdef _WIN32
    // The PC scan codes of the keys 1 to 9.
    constexpr uint32_t first = 0x02;
#else
    // The keycodes of X11 and Wayland: the PC scan code plus 8.
    constexpr uint32_t first = 0x02 + 8;
#endif
    if (nativeScanCode >= first && nativeScanCode < first + 9)
        return static_cast<int>(nativeScanCode - first) + 1;
    return 0;
}

} // namespace platform
