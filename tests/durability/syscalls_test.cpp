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

#include <cctype>
#include <filesystem>
#include <map>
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

bool StartsWith(const std::string& s, const std::string& head) {
    return s.compare(0, head.size(), head) == 0;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "name(args) = result" as strace writes a call that returned.
bool ReadCall(const std::string& text, Syscall& call) {
    std::size_t open = 0;
    while (open < text.size() &&
           (std::islower(static_cast<unsigned char>(text[open])) ||
            std::isdigit(static_cast<unsigned char>(text[open])) || text[open] == '_'))
        ++open;
    const std::size_t equals = text.rfind(" = ");
    if (open == 0 || open >= text.size() || text[open] != '(' || equals == std::string::npos)
        return false;
    std::size_t close = equals;
    while (close > open && text[close - 1] == ' ')
        --close;
    if (close <= open || text[close - 1] != ')')
        return false;
    call = {text.substr(0, open), text.substr(open + 1, close - open - 2), text.substr(equals + 3)};
    return true;
}

// The calls of a strace -f log in their order; a call that another process
// interrupted is put back together from its two lines.
std::vector<Syscall> ReadLog(const std::string& log) {
    const std::string unfinished = " <unfinished ...>";
    const std::string resumed = " resumed>";
    std::map<std::string, std::string> pending;
    std::vector<Syscall> calls;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        // "pid  text"
        std::size_t digits = 0;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])))
            ++digits;
        std::size_t text = digits;
        while (text < line.size() && line[text] == ' ')
            ++text;
        if (digits == 0 || text == digits)
            continue;
        const std::string pid = line.substr(0, digits);
        std::string rest = line.substr(text);
        if (EndsWith(rest, unfinished)) {
            pending[pid] = rest.substr(0, rest.size() - unfinished.size());
            continue;
        }
        if (StartsWith(rest, "<... ")) {
            const std::size_t at = rest.find(resumed);
            if (at == std::string::npos)
                continue;
            rest = pending[pid] + rest.substr(at + resumed.size());
            pending.erase(pid);
        }
        Syscall call;
        if (ReadCall(rest, call))
            calls.push_back(call);
    }
    return calls;
}

// The path strace gives for the descriptor that is the nth argument (from 0):
// "fd<path>" at the start of an argument.
std::string DescriptorPath(const std::string& args, int nth) {
    int i = 0;
    for (std::size_t at = 0; at < args.size();) {
        const bool argumentStart = at == 0 || args.compare(at - 2, 2, ", ") == 0;
        std::size_t digits = at;
        while (digits < args.size() && std::isdigit(static_cast<unsigned char>(args[digits])))
            ++digits;
        if (argumentStart && digits > at && digits < args.size() && args[digits] == '<') {
            const std::size_t close = args.find('>', digits);
            if (close == std::string::npos)
                return "";
            if (i++ == nth)
                return args.substr(digits + 1, close - digits - 1);
            at = close + 1;
            continue;
        }
        at = digits > at ? digits : at + 1;
    }
    return "";
}

// The texts in double quotes, their escapes kept as strace wrote them.
std::vector<std::string> QuotedStrings(const std::string& args) {
    std::vector<std::string> out;
    for (std::size_t at = args.find('"'); at != std::string::npos; at = args.find('"', at)) {
        std::string text;
        std::size_t k = at + 1;
        for (; k < args.size() && args[k] != '"'; ++k) {
            if (args[k] == '\\' && k + 1 < args.size())
                text += args[k++];
            text += args[k];
        }
        out.push_back(text);
        at = k + 1;
    }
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
    // A sanitizer build's leak check stops a program that is being traced.
    traced.insert(traced.end(), {"env", "ASAN_OPTIONS=detect_leaks=0"});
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
