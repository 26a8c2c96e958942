/*
 * Starts a program with posix_spawn, sends its standard output to a file in the benchmarks'
 * folder, waits for it with wait4 and returns exit status, wall time, peak memory and output
 * together. The output file has one fixed name, so runs must follow one another; two at once would
 * overwrite each other's output. The two ways of taking the peak differ only in how they wait: one
 * blocks until the end, the other polls.
 */
#include "qlnrun.h"

#include "benchlists.h"

#include "platform/files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace bench {

namespace {

// The VmHWM of a running process in KiB; 0 when it cannot be read.
long HighWaterKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

} // namespace

QlnRun RunQln(const std::vector<std::string>& args, Peak peak) {
    return RunQlnAt(QLN_PATH, args, peak);
}

QlnRun RunQlnAt(const std::string& path, const std::vector<std::string>& args, Peak peak) {
    std::vector<std::string> copies = args;
    std::string program = path;
    std::vector<char*> argv = {program.data()};
    // argv points into program and copies, so neither may change until the spawn has returned.
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outPath = Folder() + "qln-out.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    QlnRun run;
    run.seconds = Seconds([&] {
        pid_t pid = 0;
        // This leaves only the timed lambda: status stays -1, and the clean-up below still runs.
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            return;
        int status = 0;
        struct rusage usage {};
        if (peak == Peak::Watched) {
            long watched = 0;
            for (;;) {
                const pid_t ended = ::wait4(pid, &status, WNOHANG, &usage);
                if (ended == pid)
                    break;
                if (ended < 0)
                    return;
                // A child that has ended but is not yet reaped has no VmHWM line and reads as 0;
                // the maximum keeps the earlier value.
                watched = std::max(watched, HighWaterKiB(pid));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            run.peakKiB = watched;
            return;
        }
        if (::wait4(pid, &status, 0, &usage) != pid)
            return;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Linux gives ru_maxrss in KiB, so it needs no conversion.
        run.peakKiB = usage.ru_maxrss;
    });
    posix_spawn_file_actions_destroy(&actions);
    if (platform::FileExists(outPath)) {
        run.out = platform::ReadWholeFile(outPath);
        platform::DeleteFile(outPath);
    }
    return run;
}

} // namespace bench
