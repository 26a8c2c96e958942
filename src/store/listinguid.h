// The identity of a listing's card: the UID that qln export --vcard writes
// and that a sync gives the cards it creates. It is a name-based UUID (RFC
// 4122 version 5) of the listing's field bytes, so it stays the same from one
// export to the next while the listing is unchanged. Listings whose fields are
// all equal (they stand in one run of equal names) are told apart by their
// place in that run: the second and later take a UUID of the bytes and that
// place, so that no two cards of one list share a UID.
#pragma once

#include "shared/nameuuid.h"

#include <map>
#include <string>
#include <string_view>

namespace store {

// The bytes of a plain record that its card is made of: the eight fields.
inline constexpr std::size_t CardBytes = 380;

// "urn:uuid:" and the UUID of fields (CardBytes plain bytes) at its place
// among equal listings (1 for the first).
std::string ListingUid(std::string_view fields, int place);

// The UIDs of the listings of a list, taken in record order.
class ListingUids {
public:
    // The UID of the next listing, from its plain record (at least CardBytes).
    std::string Next(const char* plain);

private:
    std::string name_; // the trimmed name of the run of equal names
    std::map<shared::Sha1Digest, int> seen_;
};

} // namespace store
