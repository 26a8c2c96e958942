// Finding a listing again in a list file that other programs change: the
// record a reader saw may have moved (records inserted or deleted before it)
// or be gone.
#pragma once

#include "platform/files.h"
#include "store/listingstore.h"

#include <cstdint>
#include <string>

namespace store {

// The number of a record of the open file that holds exactly these 382
// stored bytes: hint when it still does, else the first in the run of
// records of the same name, else the first anywhere in the file (a list not
// in the order this system writes); -1 when no record holds them. count is
// the number of records the file holds.
int64_t LocateRecord(const platform::OpenFile& f, int64_t count, const std::string& stored382,
                     int64_t hint, ReadStats& stats);

} // namespace store
