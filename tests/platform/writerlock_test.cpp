// One writer at a time, across processes: the writer lock of a change, its
// bounded wait, the lock taken again on a file replaced meanwhile, and the
// scratch copies that killed writers leave.
#include "platform/filehooks.h"
#include "platform/files.h"

#include "support/filefaults.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;
using Names = std::vector<std::string>;

namespace {

// A child process that runs body and then waits to be told to go or to be
// killed; the parent learns through a pipe when body is done.
class Child {
public:
    template <class Body> explicit Child(Body body) {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            char c = 0;
            try {
                body();
                c = 1;
            } catch (...) {
            }
            if (::write(up[1], &c, 1) != 1)
                ::_exit(2);
            // Until the parent says go (or closes the pipe).
            ssize_t got = ::read(down[0], &c, 1);
            (void)got;
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        up_ = up[0];
        down_ = down[1];
        char c = 0;
        ok_ = ::read(up_, &c, 1) == 1 && c == 1;
    }
    ~Child() {
        Go();
        Wait();
        ::close(up_);
        ::close(down_);
    }
    bool Ok() const { return ok_; }
    void Go() {
        char c = 1;
        if (down_ >= 0 && ::write(down_, &c, 1) != 1)
            ADD_FAILURE() << "the child is gone";
        ::close(down_);
        down_ = -1;
    }
    // Ends it at once, as a crash would: nothing of it runs to its end.
    void Kill() {
        ::kill(pid_, SIGKILL);
        Wait();
        ::close(down_);
        down_ = -1;
    }
    void Wait() {
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int up_ = -1;
    int down_ = -1;
    bool ok_ = false;
};

class WriterLock : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = platform::filehooks::SetLockWait(std::chrono::milliseconds(300));
    }
    void TearDown() override { platform::filehooks::SetLockWait(before_); }
    TempDir dir;

private:
    std::chrono::milliseconds before_{};
};

TEST_F(WriterLock, AChangeWaitsForTheLockThenSaysWhoHasIt) {
    const std::string path = dir.File("list.qln");
    WriteBytes(path, "old");
    {
        std::unique_ptr<platform::OpenFile> held;
        Child holder(
            [&] { held.reset(new platform::OpenFile(path, platform::OpenFile::Mode::Change)); });
        ASSERT_TRUE(holder.Ok());
        try {
            platform::ReplaceFile(path, "new");
            ADD_FAILURE() << "replaced while another process held the lock";
        } catch (const platform::FileError& e) {
            EXPECT_NE(std::string(e.what()).find("another program is changing it"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(ReadBytes(path), "old");
        EXPECT_EQ(dir.Entries(), Names{"list.qln"});
        // Reading takes no lock.
        EXPECT_EQ(platform::ReadWholeFile(path), "old");
    }
    platform::ReplaceFile(path, "new");
    EXPECT_EQ(ReadBytes(path), "new");
}

// The holder puts a new file in the list's place while this process waits
// for the old file's lock: once it has that lock, the path names another
// file, so it opens and locks that one.
TEST_F(WriterLock, ALockOnAFileReplacedMeanwhileIsTakenAgainOnTheNewFile) {
    const std::string path = dir.File("list.qln");
    WriteBytes(path, "old");
    std::unique_ptr<platform::OpenFile> held;
    auto holder = std::make_unique<Child>(
        [&] { held.reset(new platform::OpenFile(path, platform::OpenFile::Mode::Change)); });
    ASSERT_TRUE(holder->Ok());
    int locks = 0, opens = 0;
    testsupport::FileFault replaceWhileWaiting([&](const testsupport::FileCall& c) {
        if (c.path != path)
            return 0;
        if (c.call == testsupport::Call::Open)
            ++opens;
        if (c.call == testsupport::Call::Lock && ++locks == 1) {
            // The first try finds the lock taken; meanwhile a new file takes
            // the list's place and the holder ends.
            WriteBytes(path + ".new", "new");
            ::rename((path + ".new").c_str(), path.c_str());
            holder.reset();
            return EWOULDBLOCK;
        }
        return 0;
    });
    platform::OpenFile f(path, platform::OpenFile::Mode::Change);
    EXPECT_EQ(opens, 2);
    std::string seen(3, '\0');
    f.ReadAt(0, seen.data(), seen.size());
    EXPECT_EQ(seen, "new");
}

// Scratch copies that a killed writer left beside its target go with the
// next change of that target; a copy that a live writer holds stays, and so
// do copies for other targets.
TEST_F(WriterLock, ScratchCopiesOfKilledWritersGoWithTheNextChange) {
    const std::string path = dir.File("list.qln");
    WriteBytes(path, "old");
    // The names this target's scratch copies take, learnt from one.
    std::string scratch;
    {
        testsupport::FileCallLog log;
        platform::ReplaceFile(path, "one");
        for (const auto& c : log.Calls())
            if (c.call == testsupport::Call::Create)
                scratch = c.path;
    }
    ASSERT_FALSE(scratch.empty());
    const std::string stem = scratch.substr(0, scratch.size() - 6);

    // Killed with its copy half written.
    {
        std::unique_ptr<platform::FileReplacement> r;
        Child killed([&] {
            r.reset(new platform::FileReplacement(path));
            r->Write("half");
        });
        ASSERT_TRUE(killed.Ok());
        killed.Kill();
    }
    // A writer alive, holding its copy; a copy for another target.
    WriteBytes(stem + "Alive1", "alive");
    WriteBytes(dir.File(".quillon-00000000-Other1"), "other");
    ASSERT_EQ(dir.Entries().size(), 4u);
    int fd = -1;
    Child alive([&] {
        fd = ::open((stem + "Alive1").c_str(), O_RDWR);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            throw std::runtime_error("no lock");
    });
    ASSERT_TRUE(alive.Ok());

    platform::ReplaceFile(path, "two");
    EXPECT_EQ(ReadBytes(path), "two");
    const std::string aliveName = (stem + "Alive1").substr(dir.Path().size());
    EXPECT_EQ(dir.Entries(), (Names{".quillon-00000000-Other1", aliveName, "list.qln"}));
}

} // namespace
