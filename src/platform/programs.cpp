#include "platform/programs.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <unistd.h>

namespace platform {

std::string ProgramBeside(const std::string& name) {
    // The kernel's own name of the executable, never argv[0] or $PATH, so
    // that nothing outside the program chooses what runs.
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self);
    if (n <= 0 || static_cast<std::size_t>(n) == sizeof self)
        return {};
    const std::string path(self, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1) + name;
}

int RunInPlace(const std::string& path, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string name = path;
    std::vector<std::string> copies = args;
    argv.push_back(name.data());
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // What the running program wrote is out before the other one writes.
    std::fflush(nullptr);
    ::execv(path.c_str(), argv.data());
    return errno;
}

} // namespace platform
