// List files built straight from bytes for the tests: the one builder every
// test uses, so a list of given listings is made the same way everywhere.
#pragma once

#include "store/listformat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A listing of a name and, where given, a phone number.
store::ListingFields Listing(const std::string& name, const std::string& phone = "");
// A listing of these fields in record order; those left out are empty.
store::ListingFields ListingOf(const std::vector<std::string>& values);

// A list file holding these listings in this order (not sorted here), with
// the letter index of their first name bytes, then tail after the records.
std::string ListingsImage(const std::vector<store::ListingFields>& listings,
                          const std::string& tail = "", uint8_t marker = 1);
// The same for listings of these names alone.
std::string ListImage(const std::vector<std::string>& names, const std::string& tail = "");

// The trimmed names of a list file, straight from its bytes.
std::vector<std::string> NamesOf(const std::string& image);
// The listings of a list file, straight from its bytes, in record order.
std::vector<store::ListingFields> ListingsIn(const std::string& image);

} // namespace testsupport
