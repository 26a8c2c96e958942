// qln beside other writers and on hostile paths: parallel changes lose
// nothing, status 2 only when nothing changed, paths said for what they are,
// files that are no lists refused, names printed without control bytes.
#include "store/listcheck.h"
#include "store/listformat.h"
#include "support/listimage.h"
#include "support/process.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

extern char** environ;

namespace {

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;
using Names = std::vector<std::string>;

testsupport::ProcessOutcome Qln(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {QLN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProgram(argv);
}

// The exit status of qln with its standard output on /dev/full.
int QlnIntoFullDisk(const std::vector<std::string>& args) {
    std::vector<std::string> copies = {QLN_PATH};
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Twenty adds and ten deletes of the first listing, all at once: every one
// succeeds, and the list holds what they imply.
TEST(QlnSharing, ParallelChangesAllSucceedAndLoseNothing) {
    TempDir dir;
    const std::string list = dir.File("l.qln");
    Names initial;
    for (int k = 0; k < 12; ++k)
        initial.push_back("B" + std::to_string(10 + k));
    WriteBytes(list, testsupport::ListImage(initial));

    std::vector<std::future<testsupport::ProcessOutcome>> runs;
    Names added;
    for (int k = 0; k < 20; ++k) {
        added.push_back("Z" + std::to_string(10 + k));
        runs.push_back(std::async(std::launch::async, Qln,
                                  std::vector<std::string>{"add", list, added.back()}));
        if (k % 2 == 0)
            runs.push_back(
                std::async(std::launch::async, Qln, std::vector<std::string>{"delete", list, "0"}));
    }
    for (auto& r : runs) {
        const testsupport::ProcessOutcome o = r.get();
        EXPECT_EQ(o.status, 0) << o.err;
    }
    // Each delete took the first listing, always one of the initial ones.
    Names expected(initial.begin() + 10, initial.end());
    expected.insert(expected.end(), added.begin(), added.end());
    EXPECT_EQ(testsupport::NamesOf(ReadBytes(list)), expected);
    EXPECT_EQ(Qln({"check", list}).out, "ok\n");
    EXPECT_EQ(dir.Entries(), Names{"l.qln"});
}

// Exit status 2 says that nothing changed: a change whose output cannot be
// written says 3 instead.
TEST(QlnSharing, StatusTwoNeverFollowsAChangeThatWasMade) {
    TempDir dir;
    const std::string list = dir.File("l.qln");
    WriteBytes(list, testsupport::ListImage({"ADAMS"}));
    EXPECT_EQ(QlnIntoFullDisk({"add", list, "BAKER"}), 3);
    EXPECT_EQ(testsupport::NamesOf(ReadBytes(list)), (Names{"ADAMS", "BAKER"}));
    EXPECT_EQ(QlnIntoFullDisk({"delete", list, "0"}), 0);
    EXPECT_EQ(testsupport::NamesOf(ReadBytes(list)), Names{"BAKER"});
    // Nothing changed: 2.
    EXPECT_EQ(QlnIntoFullDisk({"export", list}), 2);
    EXPECT_EQ(QlnIntoFullDisk({"add", dir.File("missing.qln"), "X"}), 2);
    EXPECT_EQ(Qln({"check", list}).out, "ok\n");
}

TEST(QlnSharing, PathsAreSaidForWhatTheyAre) {
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_directory(dir.File("folder"));
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/null", dir.File("device"));
    fs::create_symlink(dir.File("gone"), dir.File("dangling"));
    WriteBytes(dir.File("l.qln"), testsupport::ListImage({"ADAMS"}));
    // A text of list size: the head is not a list's.
    WriteBytes(dir.File("text.qln"), std::string(3000, 'x'));
    struct Case {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"add", "{folder}", "X"}, "it is a folder, not a list file"},
        {{"add", "{fifo}", "X"}, "it is a FIFO, not a list file"},
        {{"export", "{device}"}, "it is a device, not a list file"},
        {{"delete", "{dangling}", "0"}, "it is a symbolic link that names no file"},
        {{"check", "{folder}"}, "it is a folder, not a list file"},
        {{"add", "{missing}", "X"}, "no such list file"},
        {{"import", "{list}", "{fifo}"}, "it is a FIFO, not a file"},
        {{"import", "{list}", "{folder}"}, "it is a folder, not a file"},
        {{"new", "{folder}"}, "it is a folder"},
        {{"add", "{text.qln}", "X"}, "not a list file (its first 18 bytes are not a list's head)"},
        {{"export", "{text.qln}"}, "not a list file"},
    };
    const std::string list = ReadBytes(dir.File("l.qln"));
    for (const Case& c : cases) {
        std::vector<std::string> args;
        for (const std::string& a : c.args)
            args.push_back(a.front() == '{' ? a == "{list}" ? dir.File("l.qln")
                                                            : dir.File(a.substr(1, a.size() - 2))
                                            : a);
        SCOPED_TRACE(args[0] + " " + args[1]);
        const testsupport::ProcessOutcome o = Qln(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
        EXPECT_EQ(ReadBytes(dir.File("l.qln")), list);
        EXPECT_EQ(ReadBytes(dir.File("text.qln")), std::string(3000, 'x'));
        EXPECT_TRUE(fs::is_directory(dir.File("folder")));
        EXPECT_TRUE(fs::is_fifo(dir.File("fifo")));
    }
    // check reports such a file rather than refusing it.
    const testsupport::ProcessOutcome o = Qln({"check", dir.File("text.qln")});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("The first 18 bytes are not the head of a list file"), std::string::npos)
        << o.out;
}

// Names with control bytes: adds place them by the insertion's own rule,
// check accepts what adds make, and no control byte reaches the terminal.
TEST(QlnSharing, ChecksAcceptWhatAddsMakeAndPrintNamesEscaped) {
    TempDir dir;
    const std::string list = dir.File("l.qln");
    ASSERT_EQ(Qln({"new", list}).status, 0);
    ASSERT_EQ(Qln({"add", list, "AB  Z"}).out, "0\n");
    ASSERT_EQ(Qln({"add", list,
                   "AB\x01"
                   "C"})
                  .out,
              "1\n");
    EXPECT_EQ(Qln({"check", list}).out, "ok\n");
    // Import cannot merge by name order there; it says why and changes nothing.
    WriteBytes(dir.File("in.csv"),
               "name,type,phone,fax,address,website,email,notes\r\nAB,,,,,,,\r\n");
    const std::string before = ReadBytes(list);
    testsupport::ProcessOutcome o = Qln({"import", list, dir.File("in.csv")});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("control character"), std::string::npos) << o.err;
    EXPECT_EQ(ReadBytes(list), before);
    // A row whose name holds a control byte is refused too.
    WriteBytes(dir.File("in.csv"),
               "name,type,phone,fax,address,website,email,notes\r\nA\tB,,,,,,,\r\n");
    WriteBytes(dir.File("other.qln"), store::BlankFileImage());
    o = Qln({"import", dir.File("other.qln"), dir.File("in.csv")});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("control character"), std::string::npos) << o.err;

    // Out of order, with an escape sequence in a name.
    WriteBytes(list, testsupport::ListImage({"ZED\x1B[2J", "ADAMS\x9D"}));
    o = Qln({"check", list});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("ZED\\x1B[2J"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("ADAMS\\u009D"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find('\x1B'), std::string::npos);
    EXPECT_EQ(o.out.find("\xC2\x9D"), std::string::npos);
}

} // namespace
