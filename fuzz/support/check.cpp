/*
 * Prints a failed check to stderr and aborts, and makes the run's one temporary folder on the
 * first call for it.
 */
#include "support/check.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

const testsupport::TempDir& RunFolder() {
    static const testsupport::TempDir folder;
    return folder;
}

} // namespace fuzz
