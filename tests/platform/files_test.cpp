#include "platform/files.h"

#include "support/filefaults.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/stat.h>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

using Names = std::vector<std::string>;

class Files : public ::testing::Test {
protected:
    void TearDown() override { testsupport::ResetSteps(); }
    TempDir dir;
};

mode_t ModeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST_F(Files, ReplaceFileSwapsInANewCopyAndKeepsNoScratch) {
    const std::string target = dir.File("list.qln");
    WriteBytes(target, "old bytes");
    ::chmod(target.c_str(), 0640);
    platform::OpenFile before(target, platform::OpenFile::Mode::Read);

    platform::ReplaceFile(target, "new");

    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(dir.Entries(), Names{"list.qln"});
    // The old file was never truncated or rewritten in place.
    std::string seen(9, '\0');
    before.ReadAt(0, seen.data(), seen.size());
    EXPECT_EQ(seen, "old bytes");

    platform::ReplaceFile(dir.File("fresh.dat"), "");
    EXPECT_EQ(ReadBytes(dir.File("fresh.dat")), "");
    EXPECT_EQ(dir.Entries(), (Names{"fresh.dat", "list.qln"}));
}

TEST_F(Files, FailureAtEveryStepLeavesTheTargetAsItWas) {
    const std::string target = dir.File("list.qln");
    const std::string source = dir.File("source.qln");
    const std::string old = "the old content";
    WriteBytes(source, "0123456789");
    struct Operation {
        const char* what;
        void (*run)(const std::string& target, const std::string& source);
        std::string result;
    };
    const Operation operations[] = {
        {"ReplaceFile",
         [](const std::string& t, const std::string&) { platform::ReplaceFile(t, "brand new"); },
         "brand new"},
        {"copy, write and overwrite",
         [](const std::string& t, const std::string& s) {
             platform::OpenFile in(s, platform::OpenFile::Mode::Read);
             platform::FileReplacement r(t);
             r.Write("head:");
             r.CopyFrom(in, 2, 6);
             r.WriteAt(0, "HEAD", 4);
             r.Commit();
         },
         "HEAD:234567"},
    };
    for (const Operation& op : operations) {
        WriteBytes(target, old);
        int step = 1;
        for (;; ++step) {
            ASSERT_LT(step, 100) << op.what << " never succeeds";
            testsupport::FailAtStep(step);
            try {
                op.run(target, source);
            } catch (const platform::FileError&) {
                EXPECT_EQ(ReadBytes(target), old) << op.what << ", step " << step;
                EXPECT_EQ(dir.Entries(), (Names{"list.qln", "source.qln"}))
                    << op.what << ", step " << step;
                continue;
            }
            break;
        }
        EXPECT_GT(step, 1) << op.what << ": no step failed";
        testsupport::ResetSteps();
        EXPECT_EQ(ReadBytes(target), op.result) << op.what;
        EXPECT_EQ(dir.Entries(), (Names{"list.qln", "source.qln"})) << op.what;
    }
}

TEST_F(Files, ReplacementDroppedWithoutCommitRemovesItsScratch) {
    const std::string target = dir.File("list.qln");
    WriteBytes(target, "old");
    {
        platform::FileReplacement r(target);
        r.Write("new");
    }
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(dir.Entries(), Names{"list.qln"});
}

TEST_F(Files, ReadOnlyIsTheOwnersMissingWriteBit) {
    const std::string path = dir.File("ro.qln");
    WriteBytes(path, "abc");
    ::chmod(path.c_str(), 0444);
    EXPECT_TRUE(platform::IsReadOnly(path));
    EXPECT_THROW(platform::OpenFile(path, platform::OpenFile::Mode::ReadWrite),
                 platform::FileError);
    EXPECT_EQ(platform::OpenFile(path, platform::OpenFile::Mode::Read).Size(), 3u);

    platform::ClearReadOnly(path);
    EXPECT_FALSE(platform::IsReadOnly(path));
    EXPECT_EQ(ModeOf(path), 0644u);
    platform::OpenFile rw(path, platform::OpenFile::Mode::ReadWrite);
    rw.WriteAt(1, "X", 1);
    EXPECT_EQ(ReadBytes(path), "aXc");
}

TEST_F(Files, FoldersAreNotFiles) {
    const std::string folder = dir.File("sub");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    EXPECT_FALSE(platform::FileExists(folder));
    EXPECT_FALSE(platform::FileExists(folder + "/"));
    EXPECT_FALSE(platform::FileExists(dir.File("missing")));
    EXPECT_FALSE(platform::FileExists(""));
    EXPECT_THROW(platform::FileSize(folder), platform::FileError);
    EXPECT_THROW(platform::ReadWholeFile(folder), platform::FileError);
    EXPECT_FALSE(platform::DeleteFile(folder));
    EXPECT_TRUE(testsupport::Exists(folder));
}

TEST_F(Files, ReadsAndCreatesWholeFiles) {
    const std::string path = dir.File("a.dat");
    platform::CreateNewFile(path, std::string("x\0y", 3));
    EXPECT_TRUE(platform::FileExists(path));
    EXPECT_EQ(platform::FileSize(path), 3u);
    EXPECT_EQ(platform::ReadWholeFile(path), std::string("x\0y", 3));
    EXPECT_THROW(platform::CreateNewFile(path, "other"), platform::FileError);
    EXPECT_EQ(ReadBytes(path), std::string("x\0y", 3));

    char buf[4];
    platform::OpenFile f(path, platform::OpenFile::Mode::Read);
    EXPECT_THROW(f.ReadAt(1, buf, 3), platform::FileError);
    EXPECT_EQ(f.ReadSomeAt(1, buf, 4), 2u);

    EXPECT_TRUE(platform::DeleteFile(path));
    EXPECT_FALSE(platform::DeleteFile(path));
    EXPECT_THROW(platform::ReadWholeFile(path), platform::FileError);
}

TEST_F(Files, PathsAreWindows1252OnTheWayInAndUtf8OnDisk) {
    const std::string path = dir.File("caf\xE9.dat"); // e acute in Windows-1252
    platform::ReplaceFile(path, "x");
    EXPECT_EQ(dir.Entries(), Names{"caf\xC3\xA9.dat"});
    EXPECT_TRUE(platform::FileExists(path));
    EXPECT_EQ(platform::ReadWholeFile(path), "x");
}

TEST(FilesFolderOf, TakesThePartUpToTheLastSlash) {
    EXPECT_EQ(platform::FolderOf("/a/b/c.qln"), "/a/b/");
    EXPECT_EQ(platform::FolderOf("/c.qln"), "/");
    EXPECT_EQ(platform::FolderOf("c.qln"), "");
    EXPECT_EQ(platform::FolderOf("/a/b/"), "/a/b/");
}

} // namespace

namespace {

using testsupport::Call;
using testsupport::FileCallLog;
using testsupport::LoggedCall;

std::string Kinds(const std::vector<LoggedCall>& calls, const std::string& target) {
    std::string out;
    for (const LoggedCall& c : calls) {
        std::string name = testsupport::CallName(c.call);
        // The scratch copy beside the target, the target and its folder.
        auto who = [&](const std::string& p) -> std::string {
            if (p == target)
                return "target";
            if (p.find("/.quillon-") != std::string::npos)
                return "scratch";
            if (p + "list.qln" == target || p + "/list.qln" == target)
                return "folder";
            return p;
        };
        out += name + " " + who(c.path);
        if (!c.other.empty())
            out += " > " + who(c.other);
        out += "\n";
    }
    return out;
}

// Every system call of the file layer passes its hook point, with its path,
// so the order of a replacement can be seen and each call made to fail.
TEST(FileHooks, EveryCallOfAReplacementPassesTheHookInOrder) {
    TempDir dir;
    const std::string target = dir.File("list.qln");
    WriteBytes(target, "old");
    FileCallLog log;
    platform::ReplaceFile(target, "new bytes");
    EXPECT_EQ(Kinds(log.Calls(), target), "create scratch\n"
                                          "write scratch\n"
                                          "flush scratch\n"
                                          "close scratch\n"
                                          "rename scratch > target\n"
                                          "open folder\n"
                                          "flush folder folder\n"
                                          "close folder\n");
    for (const LoggedCall& c : log.Calls())
        EXPECT_EQ(c.scratch, c.path.find("/.quillon-") != std::string::npos) << c.path;
    EXPECT_EQ(ReadBytes(target), "new bytes");
}

TEST(FileHooks, OpensReadsAndWritesFailAsTheSystemWould) {
    TempDir dir;
    const std::string path = dir.File("list.qln");
    WriteBytes(path, "0123456789");
    struct Case {
        Call failing;
        int err;
        std::function<void()> run;
    } cases[] = {
        {Call::Open, EACCES, [&] { platform::OpenFile(path, platform::OpenFile::Mode::Read); }},
        {Call::Read, EIO,
         [&] {
             char b[4];
             platform::OpenFile(path, platform::OpenFile::Mode::Read).ReadAt(2, b, 4);
         }},
        {Call::Write, ENOSPC,
         [&] { platform::OpenFile(path, platform::OpenFile::Mode::ReadWrite).WriteAt(0, "x", 1); }},
        {Call::Create, EMFILE, [&] { platform::ReplaceFile(path, "new"); }},
        {Call::Remove, EBUSY,
         [&] {
             if (!platform::DeleteFile(path))
                 throw platform::FileError("not deleted");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testsupport::CallName(c.failing));
        testsupport::FileFault fault(
            [&](const testsupport::FileCall& call) { return call.call == c.failing ? c.err : 0; });
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const platform::FileError& e) {
            if (c.failing != Call::Remove) {
                EXPECT_NE(std::string(e.what()).find(std::strerror(c.err)), std::string::npos)
                    << e.what();
            }
        }
        EXPECT_EQ(ReadBytes(path), "0123456789");
        EXPECT_EQ(dir.Entries(), Names{"list.qln"});
    }
}

} // namespace
