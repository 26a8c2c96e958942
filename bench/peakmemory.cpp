/*
 * The kernel's own peak counter is reset and read through /proc, so short spikes count too. To
 * measure one function, a forked child does both around the call and sends the growth back through
 * a pipe.
 */
#include "peakmemory.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

void ResetPeakMemory() {
    // Free memory goes back to the system first, so that memory an operation
    // reuses counts as well.
    ::malloc_trim(0);
    // Writing 5 sets the peak back to the memory resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
}

long PeakMemoryKiB() {
    const std::string key = "VmHWM:";
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

double ChildPeakGrowthMiB(const std::function<void()>& f) {
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe");
    // Text still buffered would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        long grown = -1;
        try {
            ResetPeakMemory();
            long before = PeakMemoryKiB();
            f();
            grown = PeakMemoryKiB() - before;
        } catch (...) {
            grown = -1;
        }
        // _exit skips the exit handlers and static destructors inherited from the parent.
        ssize_t w = ::write(fds[1], &grown, sizeof grown);
        ::_exit(w == sizeof grown ? 0 : 1);
    }
    ::close(fds[1]);
    long grown = -1;
    ssize_t r = ::read(fds[0], &grown, sizeof grown);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that died early leaves the pipe empty, so the read comes back short.
    if (r != sizeof grown || grown < 0)
        throw std::runtime_error("the measuring child failed");
    return static_cast<double>(grown) / 1024.0;
}

} // namespace bench
