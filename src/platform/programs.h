// Programs beside the running one: a program may leave part of its work to
// another program of its own folder, which then runs in its place.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The path of the file of that name in the running program's own folder:
// the folder of its executable, links resolved, whatever path or link it was
// started by. As the system takes it (UTF-8); empty when the system does not
// say where the running program is.
std::string ProgramBeside(const std::string& name);

// Runs the program at path in place of the running one: in the same
// process, with its standard streams and environment, args being its
// arguments after its name. Returns only when the program could not be
// started, with the system's error number.
int RunInPlace(const std::string& path, const std::vector<std::string>& args);

} // namespace platform
