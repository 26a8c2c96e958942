/*
 * Replaces the running qln with the program a command names, or throws a Refusal that says why it
 * could not.
 */
#include "parts.h"

#include "refusal.h"

#include "platform/programs.h"

#include <cerrno>
#include <cstring>

namespace qln {

void StartPart(const CommandInfo& command, const std::vector<std::string>& words) {
#if QLN_PARTS_BUILT
    // The part is looked for beside qln's own executable only.
    const std::string path = platform::ProgramBeside(command.part);
    // An empty path counts as ENOENT, giving NotFound and a message with the part's bare name; any
    // return from RunInPlace is a failure.
    const int err = path.empty() ? ENOENT : platform::RunInPlace(path, words);
    throw Refusal(err == ENOENT ? shared::ErrorKind::NotFound : shared::ErrorKind::Io,
                  "cannot start " + (path.empty() ? std::string(command.part) : path) + ", which " +
                      command.name + " needs: " + std::strerror(err));
#else
    (void)words;
    throw Refusal(std::string("this qln was built without Qt, which ") + command.name + " needs");
#endif
}

} // namespace qln
