// A listing's change written into the card the server holds, so that what
// the card holds beyond the listing's eight fields (photos, birthdays, more
// numbers and addresses, groups) stays as it was.
#pragma once

#include "sync/addressbook.h"

#include <string>

namespace listsync {

// The card with each field in which the listing (a plain record) differs
// from what the card gives (read) replaced: the property the field was read
// from is removed (for the name FN and N, for the address ADR and, in 3.0,
// LABEL) and the listing's own properties for it stand where that property
// stood, or before END:VCARD where the card had none. Every other line of
// the card stays as it was, byte for byte.
std::string MergeListing(const std::string& card, const CardListing& read, const char* plain,
                         CardCodec& codec);

// The version a card says it is: 3.0 unless it says 4.0.
CardVersion VersionOf(const std::string& card);
// The value of a card's UID property; "" when it has none.
std::string UidOf(const std::string& card);

} // namespace listsync
