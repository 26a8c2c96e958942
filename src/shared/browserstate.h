// The browsing state of the main window, shared with the parts that open,
// change and search the current list.
#pragma once

#include <cstdint>
#include <string>

namespace shared {

struct BrowserState {
    int32_t ListingCount = 0;    // records of the current list; 0 when none is open
    int32_t CurrentIndex = 0;    // the selected record
    int32_t TopIndex = 0;        // the record in the first row of the name list
    int32_t VisibleRows = 0;     // rows of the window; never above ListingCount after a fill
    int32_t LastMatch = 0;       // CurrentIndex at the end of the previous typed lookup
    int32_t LastTypedLength = 0; // length of the typed text at that lookup
    int32_t FilledTop = 0;       // the window last read from the file
    int32_t FilledCount = 0;
    std::string FilledFile;
};

} // namespace shared
