// Waiting for what another process or a timer does: polls a condition until
// it holds or the wait is over.
#pragma once

#include <functional>

namespace testsupport {

// True as soon as condition() holds; false when it still does not after ms
// milliseconds. Nothing else runs meanwhile (no events are processed).
bool WaitUntil(const std::function<bool()>& condition, int ms = 5000);

} // namespace testsupport
