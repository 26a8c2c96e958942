/*
 * A function runs in a forked child under a lowered address space limit, and its outcome comes
 * back to the parent as text through a pipe. The parent reads the pipe to its end, then waits, and
 * a bad exit status overrides the text. A separate helper makes files that are large in length
 * only.
 */
#include "support/limitedmemory.h"

#include "support/tempdir.h"

#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The size of the address space of this process, in bytes.
std::size_t AddressSpaceBytes() {
    // The first number in statm is the total mapped size in pages.
    std::ifstream in("/proc/self/statm");
    std::size_t pages = 0;
    in >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace

std::string RunInLimitedMemory(const std::function<void()>& f, std::size_t extraBytes) {
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe");
    // Pending output is written before the fork, or the child would hold a copy that could be
    // printed twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        ::close(fds[0]);
        std::string result = "ok";
        try {
            // Measured in the child just before f: with 200 MiB mapped and 64 MiB extra, the limit
            // is 264 MiB.
            const rlim_t limit = AddressSpaceBytes() + extraBytes;
            const struct rlimit r = {limit, limit};
            if (::setrlimit(RLIMIT_AS, &r) != 0)
                throw std::runtime_error("setrlimit");
            f();
        } catch (const std::exception& e) {
            result = e.what();
        } catch (...) {
            result = "an unknown exception";
        }
        // _exit skips the exit handlers and static destructors copied from the parent.
        const ssize_t w = ::write(fds[1], result.data(), result.size());
        ::_exit(w == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string result;
    char buf[512];
    // Reading before waiting keeps a child with a long text from blocking on a full pipe.
    for (ssize_t r; (r = ::read(fds[0], buf, sizeof buf)) > 0;)
        result.append(buf, static_cast<std::size_t>(r));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "crashed";
    return result;
}

void MakeSparseFile(const std::string& path, const std::string& head, unsigned long long size) {
    WriteBytes(path, head);
    // Opened without O_TRUNC so that head survives; a size below its length would cut it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool made = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!made)
        throw std::runtime_error("cannot make the sparse file " + path);
}

} // namespace testsupport
