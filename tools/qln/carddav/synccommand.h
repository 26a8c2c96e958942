// qln sync: a list kept the same as a CardDAV address book, both ways. Its
// network code (Qt Network, QtKeychain) is linked only into its part,
// qln-sync (parts.h).
#pragma once

#include "usage.h"

namespace qln {

int RunSync(const Invocation& inv);

} // namespace qln
