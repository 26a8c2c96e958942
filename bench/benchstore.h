// A store on one list file for the benchmarks, and the records they add.
#pragma once

#include "shared/browserstate.h"
#include "store/listformat.h"
#include "store/listingstore.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

// The store's messages go to standard error, so a failed change shows in the
// run's output without stopping it.
class QuietMessages : public store::StoreMessages {
public:
    void ShowMessage(const std::string& text) override {
        std::fprintf(stderr, "store: %s\n", text.c_str());
    }
};

// One store on one list file of count listings.
struct Store {
    shared::BrowserState state;
    QuietMessages messages;
    store::ListingStore store{state, messages};
    Store(const std::string& path, int64_t count) {
        store.CurrentListFile = path;
        state.ListingCount = static_cast<int32_t>(count);
    }
};

// The plain record of a listing of that name and a phone number.
inline std::string PlainRecord(const std::string& name) {
    store::ListingFields f;
    f.values[store::Name] = name;
    f.values[store::Phone] = "555-0000";
    return store::BuildPlainRecord(f, 1);
}

} // namespace bench
