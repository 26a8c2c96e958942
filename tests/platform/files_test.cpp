/*
 * Exercises the file layer on real files in a temporary folder, mostly by making its system calls
 * fail and then looking at what is left on disk. A replacement or a new file is written to a
 * scratch copy in the target's folder, locked, flushed and closed, and only then given its final
 * name, so a reported failure must leave the old bytes and no scratch copy. Failures are injected
 * either by step number, which stays armed until ResetSteps, or by a FileFault that picks calls by
 * kind and lasts as long as its scope. FileCallLog records the calls so that their order can be
 * compared as text.
 */
#include "platform/files.h"

#include "support/filefaults.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

using Names = std::vector<std::string>;

// Each test gets a fresh folder. The steps are reset in TearDown because a failed ASSERT leaves
// the test early and would otherwise pass an armed failure on to the next test.
class Files : public ::testing::Test {
protected:
    void TearDown() override { testsupport::ResetSteps(); }
    TempDir dir;
};

// The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type:
// 0100640 becomes 0640. stat follows symbolic links, so a link gives the mode of its target.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST_F(Files, ReplaceFileSwapsInANewCopyAndKeepsNoScratch) {
    const std::string target = dir.File("list.qln");
    WriteBytes(target, "old bytes");
    ::chmod(target.c_str(), 0640);
    // Opened before the replacement, this handle stays on the old file even after the name has
    // moved to the new one, which is how the test can look at the old bytes later.
    platform::OpenFile before(target, platform::OpenFile::Mode::Read);

    platform::ReplaceFile(target, "new");

    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(dir.Entries(), Names{"list.qln"});
    // The old file was never truncated or rewritten in place.
    std::string seen(9, '\0');
    // Reads all 9 bytes of the old content. Had the target been rewritten in place, the handle
    // would show "new" or come up short.
    before.ReadAt(0, seen.data(), seen.size());
    EXPECT_EQ(seen, "old bytes");

    // A target that does not exist yet is simply made, and empty content is valid and gives an
    // empty file.
    platform::ReplaceFile(dir.File("fresh.dat"), "");
    EXPECT_EQ(ReadBytes(dir.File("fresh.dat")), "");
    EXPECT_EQ(dir.Entries(), (Names{"fresh.dat", "list.qln"}));
}

// Runs each operation again and again with the failure one step later each time, until it gets
// through. After each reported failure the folder must look as it did before the run.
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
             // The copy starts as "head:", gains the 6 bytes from offset 2 of "0123456789", which
             // are "234567", and then has its first 4 bytes overwritten, giving "HEAD:234567".
             // Only Commit puts it in the target's place.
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
        // The operation before this one has left its own result in the target, so the old content
        // is put back first.
        WriteBytes(target, old);
        int step = 1;
        for (;; ++step) {
            // Ends the loop if an operation goes on failing whatever the step, instead of letting
            // the test hang.
            ASSERT_LT(step, 100) << op.what << " never succeeds";
            testsupport::FailAtStep(step);
            try {
                op.run(target, source);
            } catch (const platform::FileError&) {
                // Checked after each failure, with the step in the message, since that number
                // tells which call broke the promise.
                EXPECT_EQ(ReadBytes(target), old) << op.what << ", step " << step;
                EXPECT_EQ(dir.Entries(), (Names{"list.qln", "source.qln"}))
                    << op.what << ", step " << step;
                continue;
            }
            // Reached only when the operation returned without an error, so the step number is now
            // past those whose failure is reported.
            break;
        }
        // Success at step 1 would mean that no failure was ever reported, and the checks in the
        // handler would have proved nothing.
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
        // The block ends the replacement's life without a Commit. The destructor has to remove the
        // scratch copy before the folder is looked at.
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

    // Only the owner's write bit is added: 0444 becomes 0644, not 0666.
    platform::ClearReadOnly(path);
    EXPECT_FALSE(platform::IsReadOnly(path));
    EXPECT_EQ(ModeOf(path), 0644u);
    // Writes one byte in place at offset 1, so "abc" becomes "aXc" and the length stays 3.
    platform::OpenFile rw(path, platform::OpenFile::Mode::ReadWrite);
    rw.WriteAt(1, "X", 1);
    EXPECT_EQ(ReadBytes(path), "aXc");
}

// A folder has a size and can be opened for reading on Linux, so the layer must turn it down
// itself. FileExists and DeleteFile answer false, while the calls that return content or a size
// throw.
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
    // The length is given because the text holds a NUL: built from the bare literal, the string
    // would end after "x" and the test would miss a file cut at that byte.
    platform::CreateNewFile(path, std::string("x\0y", 3));
    EXPECT_TRUE(platform::FileExists(path));
    EXPECT_EQ(platform::FileSize(path), 3u);
    EXPECT_EQ(platform::ReadWholeFile(path), std::string("x\0y", 3));
    EXPECT_THROW(platform::CreateNewFile(path, "other"), platform::FileError);
    EXPECT_EQ(ReadBytes(path), std::string("x\0y", 3));

    char buf[4];
    platform::OpenFile f(path, platform::OpenFile::Mode::Read);
    // From offset 1 only 2 of the 3 bytes are left. ReadAt gives the full count or throws, while
    // ReadSomeAt returns how many bytes it got.
    EXPECT_THROW(f.ReadAt(1, buf, 3), platform::FileError);
    EXPECT_EQ(f.ReadSomeAt(1, buf, 4), 2u);

    EXPECT_TRUE(platform::DeleteFile(path));
    // Deleting what is already gone is reported by the return value, not by an exception.
    EXPECT_FALSE(platform::DeleteFile(path));
    EXPECT_THROW(platform::ReadWholeFile(path), platform::FileError);
}

TEST_F(Files, PathsAreWindows1252OnTheWayInAndUtf8OnDisk) {
    // The single byte E9 must come out as the two bytes C3 A9 in the folder listing, and the same
    // one-byte spelling must find the file again.
    const std::string path = dir.File("caf\xE9.dat"); // e acute in Windows-1252
    platform::ReplaceFile(path, "x");
    EXPECT_EQ(dir.Entries(), Names{"caf\xC3\xA9.dat"});
    EXPECT_TRUE(platform::FileExists(path));
    EXPECT_EQ(platform::ReadWholeFile(path), "x");
}

// The slash stays, so the folder followed by the file name gives the path back. A bare name has an
// empty folder, and a path ending in a slash is its own folder.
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

// Turns a call log into text, one line per call, with the random temporary paths replaced by
// roles. A line is the call's name and its role, so "list folder folder" is the call "list folder"
// made on the folder.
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
            // For "/t/list.qln" the folder is "/t/". Calls may name it with or without the last
            // slash, and both spellings count.
            const std::string folder = target.substr(0, target.rfind('/') + 1);
            if (p == folder || p + "/" == folder)
                return "folder";
            // A path outside the three roles is shown as it is, so a call on an unexpected file
            // makes the comparison fail with that path in view.
            return p;
        };
        out += name + " " + who(c.path);
        // Only calls on two paths, such as a rename or a link, have a second one.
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
    // Starts after the target has been written, so that only the replacement is recorded.
    FileCallLog log;
    platform::ReplaceFile(target, "new bytes");
    // The target is locked before anything else and stays locked until its
    // replacement is in place; debris of earlier writers is looked for under
    // the lock; the new copy is flushed and closed before the rename, and the
    // folder flushed after it.
    EXPECT_EQ(Kinds(log.Calls(), target), "open target\n"
                                          "lock target\n"
                                          "list folder folder\n"
                                          "create scratch\n"
                                          "lock scratch\n"
                                          "write scratch\n"
                                          "flush scratch\n"
                                          "close scratch\n"
                                          "rename scratch > target\n"
                                          "open folder\n"
                                          "flush folder folder\n"
                                          "close folder\n"
                                          "close target\n");
    // Other tests choose their faults by the scratch flag, so it has to agree with the path for
    // each recorded call.
    for (const LoggedCall& c : log.Calls())
        EXPECT_EQ(c.scratch, c.path.find("/.quillon-") != std::string::npos) << c.path;
    EXPECT_EQ(ReadBytes(target), "new bytes");
}

TEST(FileHooks, OpensReadsAndWritesFailAsTheSystemWould) {
    TempDir dir;
    const std::string path = dir.File("list.qln");
    WriteBytes(path, "0123456789");
    // Each entry pairs a kind of call with an operation that needs it. The error number is the one
    // the system would give, and its text must turn up in the message.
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
        // The close of a new copy is checked before it takes the target's place.
        {Call::Close, EIO, [&] { platform::ReplaceFile(path, "new"); }},
        {Call::Remove, EBUSY,
         [&] {
             // DeleteFile reports failure by returning false, so the result is turned into an
             // exception to fit the common check below.
             if (!platform::DeleteFile(path))
                 throw platform::FileError("not deleted");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testsupport::CallName(c.failing));
        // Every call of the chosen kind fails while the fault lives. Returning 0 lets the other
        // calls through to the system.
        testsupport::FileFault fault(
            [&](const testsupport::FileCall& call) { return call.call == c.failing ? c.err : 0; });
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const platform::FileError& e) {
            // The exception for Remove is thrown by the test itself and carries no system text to
            // look for.
            if (c.failing != Call::Remove) {
                EXPECT_NE(std::string(e.what()).find(std::strerror(c.err)), std::string::npos)
                    << e.what();
            }
        }
        // The fault is still in force here, so this works only as long as ReadBytes reads without
        // passing the hooks it would be stopped at.
        EXPECT_EQ(ReadBytes(path), "0123456789");
        EXPECT_EQ(dir.Entries(), Names{"list.qln"});
    }
}

// Every failure says its kind and, where the system gave one, its error
// number, so that callers branch on them rather than on the words; a failed
// replacement leaves the target and no scratch copy.
TEST(FileErrors, SayTheirKindAndTheSystemsNumber) {
    using Kind = shared::ErrorKind;
    TempDir dir;
    const std::string path = dir.File("list.qln");
    const std::string readOnly = dir.File("ro.qln");
    const std::string twice = dir.File("twice.qln");
    WriteBytes(path, "0123456789");
    WriteBytes(readOnly, "ro");
    ::chmod(readOnly.c_str(), 0444);
    WriteBytes(twice, "2");
    // Gives one file two names, which makes a replacement through either of them refuse.
    ASSERT_EQ(::link(twice.c_str(), dir.File("once.qln").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0755), 0);
    // A short wait lets the locked case fail after about 50 milliseconds. The call returns the
    // earlier wait, which is put back at the end. An ASSERT in between would return early and
    // leave the short wait for later tests.
    const auto lockWait = platform::filehooks::SetLockWait(std::chrono::milliseconds(50));
    // An entry without the last two fields meets a real error on disk. An expected number of 0
    // means that the layer found the trouble itself and no system call had failed.
    struct Case {
        const char* what;
        Kind kind;
        int err;
        std::function<void()> run;
        // The call that fails and its error, when the system is made to fail.
        Call failing = Call::Open;
        int failure = 0;
    } cases[] = {
        {"missing", Kind::NotFound, ENOENT,
         [&] { platform::ReadWholeFile(dir.File("missing.qln")); }},
        {"folder", Kind::NotAFile, 0, [&] { platform::FileSize(dir.File("folder")); }},
        {"read-only", Kind::Permission, EACCES,
         [&] { platform::OpenFile(readOnly, platform::OpenFile::Mode::ReadWrite); }},
        {"refused", Kind::Permission, EACCES,
         [&] { platform::OpenFile(path, platform::OpenFile::Mode::Read); }, Call::Open, EACCES},
        {"full", Kind::NoSpace, ENOSPC, [&] { platform::ReplaceFile(path, "new"); }, Call::Write,
         ENOSPC},
        {"locked", Kind::Busy, EWOULDBLOCK,
         [&] {
             // The holder keeps the lock until the end of this function, so the replacement waits
             // in vain. Both are in one process, so a lock has to count for each opening and not
             // for the process as a whole.
             platform::OpenFile holder(path, platform::OpenFile::Mode::Change);
             platform::ReplaceFile(path, "new");
         }},
        {"short", Kind::Corrupt, 0,
         [&] {
             // Asks for bytes 8 to 11 of a file of 10, so only 2 of the 4 can be read. That counts
             // as Corrupt, not as a system error.
             char b[4];
             platform::OpenFile(path, platform::OpenFile::Mode::Read).ReadAt(8, b, 4);
         }},
        {"taken", Kind::Exists, 0, [&] { platform::CreateNewFile(path, "new"); }},
        {"two names", Kind::InvalidInput, 0, [&] { platform::ReplaceFile(twice, "new"); }},
        {"unreadable", Kind::Io, EIO, [&] { platform::ReadWholeFile(path); }, Call::Read, EIO},
        // A new copy that cannot be locked could be taken for debris by
        // another writer: it is not put in place.
        {"scratch not locked", Kind::Io, ENOLCK, [&] { platform::ReplaceFile(path, "new"); },
         Call::Lock, ENOLCK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With failure 0 the fault never strikes. For Lock it strikes the scratch copy alone,
        // because the target is locked earlier and would otherwise fail first, testing another
        // case.
        testsupport::FileFault fault([&](const testsupport::FileCall& call) {
            return c.failure && call.call == c.failing && (c.failing != Call::Lock || call.scratch)
                       ? c.failure
                       : 0;
        });
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const platform::FileError& e) {
            EXPECT_EQ(e.Kind(), c.kind) << e.what();
            EXPECT_EQ(e.SystemError(), c.err) << e.what();
        }
        EXPECT_EQ(ReadBytes(path), "0123456789");
        // The full listing shows both that no scratch copy stayed and that no case made or removed
        // a file.
        EXPECT_EQ(dir.Entries(), (Names{"folder", "list.qln", "once.qln", "ro.qln", "twice.qln"}));
    }
    platform::filehooks::SetLockWait(lockWait);
}

// The new copy is made in the target's folder: where that folder may not be
// written, the message names the folder, not the file, which may well be
// writable.
TEST(FileErrors, AFolderThatCannotBeWrittenIsNamed) {
    TempDir dir;
    const std::string list = dir.File("list.qln");
    WriteBytes(list, "old");
    // The two errors stand for a folder without write permission and for a disk mounted read-only.
    // Both must come out as Permission, each with its own system text at the end.
    struct Case {
        const char* what;
        int failure;
        std::function<void()> run;
        std::string message;
    } cases[] = {
        {"replaced", EACCES, [&] { platform::ReplaceFile(list, "new"); },
         "Cannot write file \"" + list + "\": its folder \"" + dir.Path() +
             "\" cannot be written: Permission denied"},
        {"made anew", EROFS, [&] { platform::CreateNewFile(dir.File("new.qln"), "new"); },
         "Cannot create file \"" + dir.File("new.qln") + "\": its folder \"" + dir.Path() +
             "\" cannot be written: Read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the creation of the scratch copy fails, as it would in such a folder, while the
        // list itself can still be opened.
        testsupport::FileFault fault([&](const testsupport::FileCall& call) {
            return call.call == Call::Create && call.scratch ? c.failure : 0;
        });
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const platform::FileError& e) {
            // The whole message is compared. The folder appears in it just as Path() spells it.
            EXPECT_EQ(e.what(), c.message);
            EXPECT_EQ(e.Kind(), shared::ErrorKind::Permission);
        }
        EXPECT_EQ(ReadBytes(list), "old");
        EXPECT_EQ(dir.Entries(), Names{"list.qln"});
    }
}

} // namespace

namespace {

namespace fs = std::filesystem;

// The file that a replacement refuses stays as it was, and no scratch copy
// is left beside it.
TEST(FileReplacementTargets, LinksAreFollowedAndOtherNamesRefused) {
    TempDir dir;
    fs::create_directory(dir.File("real"));
    const std::string real = dir.File("real/list.qln");
    WriteBytes(real, "old");
    fs::create_symlink(real, dir.File("link.qln"));

    // The replacement must act on the file the link names. Renaming over the link would turn it
    // into a plain file and leave the real list with its old bytes.
    platform::ReplaceFile(dir.File("link.qln"), "new");
    EXPECT_TRUE(fs::is_symlink(dir.File("link.qln")));
    EXPECT_EQ(ReadBytes(real), "new");
    EXPECT_EQ(dir.Entries(), (Names{"link.qln", "real"}));
    EXPECT_EQ(fs::directory_iterator(dir.File("real"))->path().filename(), "list.qln");

    // A second name of the same file would keep the old bytes after a
    // rename: refused, nothing changed.
    fs::create_hard_link(real, dir.File("hard.qln"));
    try {
        platform::ReplaceFile(dir.File("hard.qln"), "newer");
        ADD_FAILURE() << "a file of two names was replaced";
    } catch (const platform::FileError& e) {
        // The message has to give the number of names, as this is what tells the user why a file
        // that looks ordinary was refused.
        EXPECT_NE(std::string(e.what()).find("2 names"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(real), "new");
    EXPECT_EQ(dir.Entries(), (Names{"hard.qln", "link.qln", "real"}));
}

TEST(FileReplacementTargets, WhatIsNoFileIsNeverReplacedAndSaysWhatItIs) {
    TempDir dir;
    fs::create_directory(dir.File("folder"));
    // Opening a FIFO for reading normally blocks until a writer comes, so the layer has to find
    // out what it is without waiting, or this test would hang.
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
    fs::create_symlink(dir.File("missing"), dir.File("dangling"));
    // A link to an existing device is enough because links are followed, and making a device node
    // would need the superuser.
    fs::create_symlink("/dev/null", dir.File("device"));
    struct Case {
        const char* name;
        const char* is;
    } cases[] = {
        {"folder", "it is a folder"},
        {"fifo", "it is a FIFO"},
        {"dangling", "it is a symbolic link that names no file"},
        {"device", "it is a device"},
    };
    const Names before = dir.Entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        // The first 6 characters, "it is ", belong to the message alone: "it is a folder" leaves
        // "a folder", which is what Describe gives.
        EXPECT_EQ(platform::Describe(platform::WhatIsAt(path)), std::string(c.is).substr(6));
        // Replaced, read, created anew: each refuses and says what is there.
        const std::function<void()> operations[] = {
            [&] { platform::ReplaceFile(path, "x"); },
            [&] { platform::ReadWholeFile(path); },
            [&] { platform::OpenFile(path, platform::OpenFile::Mode::Change); },
            [&] { platform::CreateNewFile(path, "x"); },
        };
        for (const auto& op : operations) {
            try {
                op();
                ADD_FAILURE() << "no error";
            } catch (const platform::FileError& e) {
                // The four operations must agree on the reason, so that a user reads the same
                // words whichever of them met the obstacle.
                EXPECT_NE(std::string(e.what()).find(c.is), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(dir.Entries(), before);
    }
    // The listing compares names only, so the types are checked too: a file put in place under the
    // same name would not show there.
    EXPECT_TRUE(fs::is_directory(dir.File("folder")));
    EXPECT_TRUE(fs::is_fifo(dir.File("fifo")));
    EXPECT_TRUE(fs::is_symlink(dir.File("dangling")));
    EXPECT_EQ(platform::Describe(platform::WhatIsAt(dir.File("missing"))), "nothing");
}

// A writer of a new file killed part way leaves its scratch copy behind; the
// next creation of that file removes it once it is old enough that no live
// writer can still be about to lock it.
TEST(CreateNewFile, RemovesTheOldCopyOfAKilledCreation) {
    TempDir dir;
    const std::string path = dir.File("new.qln");
    // The child uses the pipe to say that it has reached its first write, so the parent need not
    // guess how long to wait before the kill.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The hook runs ahead of the write itself. By then the scratch copy is made and locked,
        // and the child sends one byte and sleeps there until it is killed.
        testsupport::FileFault stop([&](const testsupport::FileCall& c) {
            char b = 1;
            if (c.call == testsupport::Call::Write && c.scratch && ::write(ready[1], &b, 1) == 1)
                ::pause();
            return 0;
        });
        platform::CreateNewFile(path, "blank");
        ::_exit(0);
    }
    char b = 0;
    // Blocks until the child's byte arrives. Killed earlier, the child might not have made its
    // scratch copy yet.
    ASSERT_EQ(::read(ready[0], &b, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // SIGKILL lets no destructor run, so the scratch copy keeps its name, while the child's lock
    // went with the process that waitpid has just collected.
    const Names left = dir.Entries();
    ASSERT_EQ(left.size(), 1u) << "the killed writer left its copy";

    // A copy made a moment ago may belong to a writer about to lock it.
    platform::CreateNewFile(path, "first");
    // The leftover is unlocked but new, so it has to stay. It comes first in the listing because
    // its name begins with a dot.
    EXPECT_EQ(dir.Entries(), (Names{left[0], "new.qln"}));
    // CreateNewFile refuses a name that is taken, so the first file has to go before the second
    // attempt.
    ASSERT_TRUE(platform::DeleteFile(path));
    // Once it is old, it is debris.
    const struct timespec old[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
    // Sets the access and modification times back by 120 seconds, which spares the test a real
    // wait until the copy counts as old.
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.File(left[0]).c_str(), old, 0), 0);
    platform::CreateNewFile(path, "second");
    EXPECT_EQ(dir.Entries(), Names{"new.qln"});
    EXPECT_EQ(ReadBytes(path), "second");
}

// A new file appears only whole: written under a scratch name, flushed, and
// put in place where nothing of that name is; a failure at any step leaves
// neither the file nor its scratch copy.
TEST(CreateNewFile, AppearsOnlyWholeAndNeverReplaces) {
    TempDir dir;
    const std::string path = dir.File("b.qln");
    {
        // The block ends the log before the later calls, which are not meant to be recorded.
        FileCallLog log;
        platform::CreateNewFile(path, "blank");
        // The folder is looked through for the debris of killed writers first.
        EXPECT_EQ(Kinds(log.Calls(), path), "list folder folder\n"
                                            "create scratch\n"
                                            "lock scratch\n"
                                            "write scratch\n"
                                            "flush scratch\n"
                                            "close scratch\n"
                                            "link scratch > target\n"
                                            "open folder\n"
                                            "flush folder folder\n"
                                            "close folder\n");
    }
    EXPECT_EQ(ReadBytes(path), "blank");
    EXPECT_THROW(platform::CreateNewFile(path, "other"), platform::FileError);
    EXPECT_EQ(ReadBytes(path), "blank");

    const std::string fresh = dir.File("c.qln");
    // The failure moves one step further on each round until the creation gets through. A failure
    // reported after the link must take the new name away again, since only "b.qln" may be left.
    for (int step = 1;; ++step) {
        ASSERT_LT(step, 20);
        testsupport::FailAtStep(step);
        try {
            platform::CreateNewFile(fresh, "blank");
        } catch (const platform::FileError&) {
            EXPECT_EQ(dir.Entries(), Names{"b.qln"}) << "step " << step;
            continue;
        }
        break;
    }
    // The last armed step may not have been reached, so it is cleared before the result is checked
    // and other tests run.
    testsupport::ResetSteps();
    EXPECT_EQ(ReadBytes(fresh), "blank");
    EXPECT_EQ(dir.Entries(), (Names{"b.qln", "c.qln"}));
}

} // namespace
