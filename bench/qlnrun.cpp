#include "qlnrun.h"

#include "benchlists.h"

#include "platform/files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

QlnRun RunQln(const std::vector<std::string>& args) {
    return RunQlnAt(QLN_PATH, args);
}

QlnRun RunQlnAt(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> copies = args;
    std::string program = path;
    std::vector<char*> argv = {program.data()};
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
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            return;
        int status = 0;
        struct rusage usage {};
        if (::wait4(pid, &status, 0, &usage) != pid)
            return;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
