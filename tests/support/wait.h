// Waiting for what another process or a timer does: polls a condition until
// it holds or the wait is over.
#pragma once

#include <functional>

namespace testsupport {

// True as soon as condition() holds; false when it still does not after ms
// milliseconds. Nothing else runs meanwhile (no events are processed). The
// bound is generous, for a machine under load: the wait ends as soon as the
// condition holds, and a program left running after a failed wait would keep
// the test runner waiting on its output.
bool WaitUntil(const std::function<bool()>& condition, int ms = 20000);

} // namespace testsupport
