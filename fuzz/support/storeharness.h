// What the harnesses of the list store share: a store on a file of the run
// folder, the messages it shows, and the parameters taken from an input.
#pragma once

#include "platform/files.h"
#include "shared/browserstate.h"
#include "store/listingstore.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

class RecordedMessages : public store::StoreMessages {
public:
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

// A store whose current list is path.
struct StoreOn {
    explicit StoreOn(const std::string& path, store::Counting counting = store::Counting::Kept)
        : store(state, messages, counting) {
        store.CurrentListFile = path;
    }
    shared::BrowserState state;
    RecordedMessages messages;
    store::ListingStore store;
};

// True when f fails with a file error; any other exception goes on.
template <class F> bool FailsWithFileError(F&& f) {
    try {
        f();
        return false;
    } catch (const platform::FileError&) {
        return true;
    }
}

// A record number from a raw parameter: wide, any 32-bit value; otherwise
// one from -1 to count, so that most inputs name a record.
inline int32_t PickRecord(uint32_t raw, bool wide, int64_t count) {
    if (wide)
        return static_cast<int32_t>(raw);
    return static_cast<int32_t>(static_cast<int64_t>(raw % static_cast<uint64_t>(count + 2)) - 1);
}

// The count the store is told: the file's own, a few fewer or more, or any
// value, by the mode.
inline int32_t PickCount(uint8_t mode, uint32_t raw, int64_t count) {
    switch (mode % 4) {
    case 0:
        return static_cast<int32_t>(count);
    case 1:
        return static_cast<int32_t>(std::max<int64_t>(0, count - 1 - raw % 4));
    case 2:
        return static_cast<int32_t>(count + 1 + raw % 4);
    default:
        return static_cast<int32_t>(raw);
    }
}

} // namespace fuzz
