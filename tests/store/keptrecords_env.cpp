// The way new copies of a list take the records that keep their offsets, for
// a whole run of the tests: QUILLON_TEST_KEPT_RECORDS=copied reads and writes
// them as on a file system that cannot share blocks, =bytes takes every one
// through the kernel however short the list; unset, the program's way.
#include "platform/filehooks.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

const bool chosen = [] {
    const char* how = std::getenv("QUILLON_TEST_KEPT_RECORDS");
    if (!how || !*how)
        return false;
    if (std::strcmp(how, "copied") == 0)
        platform::filehooks::SetKeptRecords(platform::filehooks::KeptRecords::Copied);
    else if (std::strcmp(how, "bytes") == 0)
        platform::filehooks::SetKeptRecords(platform::filehooks::KeptRecords::Bytes);
    else
        throw std::invalid_argument("QUILLON_TEST_KEPT_RECORDS is copied or bytes");
    return true;
}();

} // namespace
