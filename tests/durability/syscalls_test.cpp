// The durability of a change seen from outside the process: the real system
// calls of qln and of the program's own list session, as strace records them,
// write the new copy, flush it, rename it over the list and then flush the
// folder, in that order. The hook point inside the file layer cannot see
// whether the system was asked at all; this can.
#include "support/listimage.h"
#include "support/powerloss.h"
#include "support/process.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessOutcome;
using testsupport::RunProgram;

// One system call that returned, with the paths of its descriptors (strace -y)
// and its quoted paths.
struct Syscall {
    std::string name;
    std::string args;
    std::string result;
};

// The calls of a strace -f log in their order; a call that another process
// interrupted is put back together from its two lines.
std::vector<Syscall> ReadLog(const std::string& log) {
    static const std::regex head(R"(^(\d+) +(.*)$)");
    static const std::regex unfinished(R"(^(.*) <unfinished \.\.\.>$)");
    static const std::regex resumed(R"(^<\.\.\. [a-z0-9_]+ resumed>(.*)$)");
    static const std::regex call(R"(^([a-z0-9_]+)\((.*)\) += (.*)$)");
    std::map<std::string, std::string> pending;
    std::vector<Syscall> calls;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, head))
            continue;
        const std::string pid = m[1];
        std::string text = m[2];
        if (std::regex_match(text, m, unfinished)) {
            pending[pid] = m[1];
            continue;
        }
        if (std::regex_match(text, m, resumed)) {
            text = pending[pid] + std::string(m[1]);
            pending.erase(pid);
        }
        if (std::regex_match(text, m, call))
            calls.push_back({m[1], m[2], m[3]});
    }
    return calls;
}

// The path strace gives for the descriptor that is the nth argument (from 0).
std::string DescriptorPath(const std::string& args, int nth) {
    static const std::regex fd(R"(\d+<([^>]*)>)");
    int i = 0;
    for (auto it = std::sregex_iterator(args.begin(), args.end(), fd); it != std::sregex_iterator();
         ++it, ++i) {
        // Only a descriptor at the start of an argument counts.
        const auto at = static_cast<std::size_t>(it->position());
        if (at != 0 && args.compare(at - 2, 2, ", ") != 0) {
            --i;
            continue;
        }
        if (i == nth)
            return (*it)[1];
    }
    return "";
}

std::vector<std::string> QuotedStrings(const std::string& args) {
    static const std::regex quoted(R"re("((?:[^"\\]|\\.)*)")re");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(args.begin(), args.end(), quoted);
         it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

bool Succeeded(const Syscall& c) {
    return c.result.rfind("-1", 0) != 0 && c.result.rfind("?", 0) != 0;
}

// What the calls did to the list file, in order: "write" (of the new copy),
// "flush" (of the new copy), "rename" (of the new copy over the list),
// "flush folder"; every other call is left out.
std::vector<std::string> Steps(const std::vector<Syscall>& calls, const std::string& list) {
    const std::string folder = testsupport::CanonicalPath(fs::path(list).parent_path().string());
    const std::string target = folder + "/" + fs::path(list).filename().string();
    auto canonical = [](const std::string& path) {
        return testsupport::CanonicalPath(fs::path(path).parent_path().string()) + "/" +
               fs::path(path).filename().string();
    };
    // The new copy is the file renamed over the list.
    std::string copy;
    for (const Syscall& c : calls) {
        const std::vector<std::string> paths = QuotedStrings(c.args);
        if (c.name.rfind("rename", 0) == 0 && Succeeded(c) && paths.size() >= 2 &&
            canonical(paths[1]) == target)
            copy = canonical(paths[0]);
    }
    std::vector<std::string> steps;
    if (copy.empty())
        return steps;
    for (const Syscall& c : calls) {
        if (!Succeeded(c))
            continue;
        const std::string& n = c.name;
        if (n == "write" || n == "pwrite64" || n == "writev" || n == "pwritev" || n == "pwritev2" ||
            n == "sendfile") {
            if (DescriptorPath(c.args, 0) == copy)
                steps.push_back("write");
        } else if (n == "copy_file_range") {
            if (DescriptorPath(c.args, 1) == copy)
                steps.push_back("write");
        } else if (n == "fsync" || n == "fdatasync") {
            const std::string path = DescriptorPath(c.args, 0);
            if (path == copy)
                steps.push_back("flush");
            else if (path == folder)
                steps.push_back("flush folder");
        } else if (n.rfind("rename", 0) == 0) {
            const std::vector<std::string> paths = QuotedStrings(c.args);
            if (paths.size() >= 2 && canonical(paths[0]) == copy && canonical(paths[1]) == target)
                steps.push_back("rename");
        }
    }
    return steps;
}

// Runs the program under strace; its outcome, and the calls in log.
ProcessOutcome Traced(const std::vector<std::string>& argv, const std::string& log) {
    std::vector<std::string> traced = {
        "strace",
        "-f",
        "-y",
        "-qq",
        "-s",
        "8",
        "-o",
        log,
        "-e",
        "trace=write,pwrite64,writev,pwritev,pwritev2,sendfile,copy_file_range,fsync,fdatasync,"
        "rename,renameat,renameat2"};
    traced.insert(traced.end(), argv.begin(), argv.end());
    return RunProgram(traced);
}

// The steps in their runs: each write, then each flush, and so on, repeated
// steps taken as one.
std::vector<std::string> Runs(const std::vector<std::string>& steps) {
    std::vector<std::string> runs;
    for (const std::string& s : steps)
        if (runs.empty() || runs.back() != s)
            runs.push_back(s);
    return runs;
}

} // namespace

TEST(SystemCalls, EveryChangeWritesFlushesRenamesThenFlushesTheFolder) {
    if (testsupport::FindOnPath("strace").empty())
        GTEST_SKIP() << "strace is not installed (scripts/install-deps.sh installs it)";
    testsupport::TempDir probe;
    const ProcessOutcome can = RunProgram({"strace", "-f", "-o", probe.File("log"), "true"});
    if (can.status != 0)
        GTEST_SKIP() << "strace cannot trace here: " << can.err;

    struct Case {
        const char* what;
        std::function<std::vector<std::string>(const std::string& list,
                                               const testsupport::TempDir& dir)>
            argv;
        std::vector<std::string> names; // after the change
    };
    const Case cases[] = {
        {"qln add",
         [](const std::string& list, const testsupport::TempDir&) {
             return std::vector<std::string>{QLN_PATH, "add", list, "CLARK"};
         },
         {"ADAMS", "BAKER", "CLARK"}},
        {"qln delete",
         [](const std::string& list, const testsupport::TempDir&) {
             return std::vector<std::string>{QLN_PATH, "delete", list, "0"};
         },
         {"BAKER"}},
        {"qln import",
         [](const std::string& list, const testsupport::TempDir& dir) {
             testsupport::WriteBytes(dir.File("rows.csv"),
                                     "name,type,phone,fax,address,website,email,notes\r\n"
                                     "CLARK,,,,,,,\r\nDAVIS,,,,,,,\r\n");
             return std::vector<std::string>{QLN_PATH, "import", list, dir.File("rows.csv")};
         },
         {"ADAMS", "BAKER", "CLARK", "DAVIS"}},
        {"the program's Add",
         [](const std::string& list, const testsupport::TempDir&) {
             return std::vector<std::string>{QUILLON_SESSION_CHANGE, list, "AARON"};
         },
         {"AARON", "ADAMS", "BAKER"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string list = dir.File("list.qln");
        testsupport::WriteBytes(list, testsupport::ListImage({"ADAMS", "BAKER"}));
        testsupport::TempDir logs;
        const ProcessOutcome o = Traced(c.argv(list, dir), logs.File("strace.log"));
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(testsupport::NamesOf(testsupport::ReadBytes(list)), c.names);
        const std::vector<std::string> steps =
            Steps(ReadLog(testsupport::ReadBytes(logs.File("strace.log"))), list);
        EXPECT_EQ(Runs(steps),
                  (std::vector<std::string>{"write", "flush", "rename", "flush folder"}))
            << testsupport::ReadBytes(logs.File("strace.log"));
    }
}
