// What the window list tells of a top-level window, without the toolkit.
#pragma once

#include <cstdint>
#include <string>

namespace platform::windows {

// Identifies a window among all programs of the user; 1..0x7FFFFFFF, so it
// also travels as the 32-bit answer of a message. 0 is no window.
using WindowHandle = uint32_t;

struct WindowInfo {
    WindowHandle handle = 0;
    // Bytes of the system code page, cut at 254 and then trimmed.
    std::string title;
};

} // namespace platform::windows
