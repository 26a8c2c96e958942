/*
 * Programs are spawned directly with a merged environment, and their two output streams go to
 * files in a temporary folder that are read once the program has ended. A failure to start or to
 * wait leaves the outcome as it was built, with status -1 and no output. The other functions look
 * a program up and split its output into lines.
 */
#include "support/process.h"

#include "support/tempdir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>

extern char** environ;

namespace testsupport {

// A map by name lets a later entry replace an earlier one and gives the result in name order. With
// "LANG=C" and "HOME" as env, LANG is set to C and HOME is dropped.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& env) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        vars[entry.substr(0, entry.find('='))] = entry;
    }
    for (const std::string& entry : env) {
        std::size_t equals = entry.find('=');
        if (equals == std::string::npos)
            vars.erase(entry);
        else
            vars[entry.substr(0, equals)] = entry;
    }
    std::vector<std::string> out;
    for (const auto& v : vars)
        out.push_back(v.second);
    return out;
}

ProcessOutcome RunProgram(const std::vector<std::string>& argv,
                          const std::vector<std::string>& env) {
    ProcessOutcome outcome;
    if (argv.empty())
        return outcome;
    std::vector<std::string> envCopies = EnvironmentWith(env);
    // The spawn call wants writable char pointers, so args and envp point into these copies, which
    // must not change or go away before it returns.
    std::vector<std::string> argCopies = argv;
    std::vector<char*> args, envp;
    for (std::string& a : argCopies)
        args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string& e : envCopies)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    TempDir dir;
    // Files take output of any length, so the program cannot stall on a full pipe while the test
    // waits for it.
    const std::string outPath = dir.File("out"), errPath = dir.File("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return outcome;
    int status = 0;
    pid_t waited = 0;
    // A signal can interrupt the wait without the program having ended, so it is tried again.
    do
        waited = ::waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited < 0)
        return outcome;
    // A program ended by a signal gets -1, yet what it wrote until then is still read.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadBytes(outPath);
    outcome.err = ReadBytes(errPath);
    return outcome;
}

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    // The bound includes the end so that an empty last entry counts: "/bin:" is tried as "/bin"
    // and then as ".". An unset PATH likewise tries only ".".
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // "a\nb\n" gives two lines, not a third empty one; empty lines in between are kept.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace testsupport
