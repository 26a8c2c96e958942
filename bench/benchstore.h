// A store on one list file for the benchmarks, and the records they add.
#pragma once

#include "shared/browserstate.h"
#include "store/listformat.h"
#include "store/listingstore.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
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

// Names that sort before and after every generated name.
inline const char* const FirstName = "A";
inline const char* const LastName = "~LAST";

// The plain record of a listing of that name and a phone number.
inline std::string PlainRecord(const std::string& name) {
    store::ListingFields f;
    f.values[store::Name] = name;
    f.values[store::Phone] = "555-0000";
    return store::BuildPlainRecord(f, 1);
}

// The changes of a list that the benchmarks time, and their names in the
// results table.
enum class Change { InsertLast, InsertFirst, DeleteFirst, Rename };

inline const char* OperationOf(Change change) {
    switch (change) {
    case Change::InsertLast:
        return "InsertListing, last-sorting name";
    case Change::InsertFirst:
        return "InsertListing, first-sorting name";
    case Change::DeleteFirst:
        return "DeleteListing, first listing";
    case Change::Rename:
        break;
    }
    return "ReplaceListing, moving 1000 places";
}

// One store on one list file of count listings.
struct Store {
    shared::BrowserState state;
    QuietMessages messages;
    store::ListingStore store{state, messages};
    const std::string first = PlainRecord(FirstName);
    const std::string last = PlainRecord(LastName);
    Store(const std::string& path, int64_t count) {
        store.CurrentListFile = path;
        state.ListingCount = static_cast<int32_t>(count);
    }
    // Inserts the first- or last-sorting name or deletes the first listing,
    // keeping the count in line with the file. A renaming edit needs a
    // listing to move, which the caller keeps.
    void Make(Change change) {
        switch (change) {
        case Change::InsertLast:
            store.InsertListing(last);
            state.ListingCount += 1;
            return;
        case Change::InsertFirst:
            store.InsertListing(first);
            state.ListingCount += 1;
            return;
        case Change::DeleteFirst:
            store.DeleteListing(0);
            state.ListingCount -= 1;
            return;
        case Change::Rename:
            break;
        }
        throw std::logic_error("a renaming edit is made by its caller");
    }
};

} // namespace bench
