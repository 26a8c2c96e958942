// Puts a code page in force for the length of a test and gives back the one
// in force before, so a test of another code page leaves nothing behind.
#pragma once

#include "shared/codepage.h"

namespace testsupport {

class ScopedCodePage {
public:
    explicit ScopedCodePage(int number)
        : before_(shared::CodePageNumber()), ok_(shared::UseCodePage(number)) {}
    ~ScopedCodePage() { shared::UseCodePage(before_); }
    ScopedCodePage(const ScopedCodePage&) = delete;
    ScopedCodePage& operator=(const ScopedCodePage&) = delete;
    // False when the code page could not be put in force.
    bool Ok() const { return ok_; }

private:
    int before_;
    bool ok_;
};

} // namespace testsupport
