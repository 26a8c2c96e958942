// Another program on a list file, as qln or a second copy of the program
// changes it: a store that keeps no view of the list and says nothing.
#pragma once

#include "shared/browserstate.h"
#include "store/listformat.h"
#include "store/listingstore.h"
#include "support/listimage.h"

#include <string>

namespace testsupport {

struct OtherProgram {
    struct Quiet : store::StoreMessages {
        void ShowMessage(const std::string&) override {}
    } quiet;
    shared::BrowserState state;
    store::ListingStore store{state, quiet, store::Counting::FollowFile};

    explicit OtherProgram(const std::string& path) { store.CurrentListFile = path; }
    // Adds a listing of a name and a phone number at its sorted place.
    void Insert(const std::string& name, const std::string& phone = "") {
        store.InsertListing(store::BuildPlainRecord(Listing(name, phone), 1));
    }
};

} // namespace testsupport
