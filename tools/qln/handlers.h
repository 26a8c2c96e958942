// The handlers of the command table (usage.cpp): each turns the words of its
// command into the call of commands.h that does the work, and prints what
// the command prints.
#pragma once

#include "usage.h"

namespace qln {

int RunNew(const Invocation& inv);
int RunAdd(const Invocation& inv);
int RunDelete(const Invocation& inv);
int RunExport(const Invocation& inv);
int RunImport(const Invocation& inv);
int RunSearch(const Invocation& inv);
int RunReverse(const Invocation& inv);
int RunCheck(const Invocation& inv);
int RunHelp(const Invocation& inv);

} // namespace qln
