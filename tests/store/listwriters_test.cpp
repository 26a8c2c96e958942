// Several writers of one list at once: every change holds the list's writer
// lock, works from the file as it is then, and refuses to change a record
// that is no longer the listing it read.
#include "store/listingstore.h"

#include "platform/filehooks.h"
#include "platform/files.h"
#include "store/listcheck.h"
#include "storefixture.h"
#include "support/filefaults.h"
#include "support/listimage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace store;
using storetest::Plain;
using storetest::StoreOnFile;
using testsupport::ListImage;
using Names = std::vector<std::string>;

namespace {

// A store of its own on a list file, as another program has it.
struct OtherStore {
    shared::BrowserState state;
    storetest::RecordedMessages messages;
    ListingStore store{state, messages};
    explicit OtherStore(const std::string& path) {
        store.CurrentListFile = path;
        Recount();
    }
    // The count as a program that opens the list now takes it.
    void Recount() {
        state.ListingCount = static_cast<int32_t>(
            RecordCount(static_cast<int64_t>(platform::FileSize(store.CurrentListFile))));
    }
    // The record of a name, as a user finds it in the browser; -1 when none.
    int32_t Find(const std::string& name) {
        Recount();
        const Names names = store.ReadNameWindow(0, state.ListingCount);
        auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? -1 : static_cast<int32_t>(at - names.begin());
    }
};

std::vector<std::pair<std::string, std::string>> NamesAndPhones(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const ListingFields& f : testsupport::ListingsIn(testsupport::ReadBytes(path)))
        out.emplace_back(f.values[Name], f.values[Phone]);
    return out;
}

// Runs each job in a process of its own, all at once; true when every one
// reported that it did all its work.
bool RunAtOnce(const std::vector<std::function<void()>>& jobs) {
    int go[2];
    if (::pipe(go) != 0)
        return false;
    std::vector<pid_t> children;
    for (const auto& job : jobs) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(go[1]);
            char c;
            // All start together, once the parent closes the pipe.
            ssize_t got = ::read(go[0], &c, 1);
            (void)got;
            try {
                job();
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    bool all = true;
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        all = all && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return all;
}

// Tries a change until it goes through: a refusal means the file changed
// under the writer, which then looks again.
void Retrying(const std::function<void()>& change) {
    for (int attempt = 0;; ++attempt) {
        try {
            change();
            return;
        } catch (const platform::FileError&) {
            if (attempt == 1000)
                throw;
        }
    }
}

} // namespace

// Adders, deleters and rewriters of one list in separate processes: the list
// holds exactly what their changes imply, in order, with its index right.
TEST(ListWriters, SeveralProcessesChangingOneListLoseNothing) {
    Names initial;
    for (int k = 0; k < 40; ++k)
        initial.push_back("K" + std::to_string(100 + k));
    StoreOnFile f(initial);
    const std::string path = f.path;

    std::vector<std::function<void()>> jobs;
    std::map<std::string, std::string> expected; // name -> phone
    for (const std::string& n : initial)
        expected[n] = "";
    for (int p = 0; p < 4; ++p) {
        Names mine;
        for (int k = 0; k < 8; ++k)
            mine.push_back("K1" + std::to_string(10 + k) + "-" + std::to_string(p));
        for (const std::string& n : mine)
            expected[n] = "added";
        jobs.push_back([path, mine] {
            OtherStore s(path);
            for (const std::string& n : mine)
                Retrying([&] {
                    s.Recount();
                    s.store.InsertListing(Plain(n, "added"));
                });
        });
    }
    for (int p = 0; p < 2; ++p) {
        Names mine;
        for (int k = 0; k < 5; ++k)
            mine.push_back(initial[static_cast<std::size_t>(p * 5 + k)]);
        for (const std::string& n : mine)
            expected.erase(n);
        jobs.push_back([path, mine] {
            OtherStore s(path);
            for (const std::string& n : mine)
                Retrying([&] {
                    const int32_t i = s.Find(n);
                    // "Delete: N?" reads the name, then the delete goes.
                    SeenRecord seen;
                    if (s.store.ReadListingName(i, &seen) != n)
                        throw platform::FileError("moved");
                    s.store.DeleteListing(i, &seen);
                });
        });
    }
    for (int p = 0; p < 2; ++p) {
        Names mine;
        for (int k = 0; k < 5; ++k)
            mine.push_back(initial[static_cast<std::size_t>(20 + p * 5 + k)]);
        const std::string phone = "edited " + std::to_string(p);
        for (const std::string& n : mine)
            expected[n] = phone;
        jobs.push_back([path, mine, phone] {
            OtherStore s(path);
            for (const std::string& n : mine)
                Retrying([&] {
                    const int32_t i = s.Find(n);
                    // The edit reads the listing, then writes it in place.
                    SeenRecord seen;
                    const std::string read = s.store.ReadListing(i, &seen);
                    if (FieldOf(read, Name) != n)
                        throw platform::FileError("moved");
                    s.store.RewriteListing(i, Plain(n, phone, 2), &seen);
                });
        });
    }
    ASSERT_TRUE(RunAtOnce(jobs));

    std::vector<std::pair<std::string, std::string>> want(expected.begin(), expected.end());
    EXPECT_EQ(NamesAndPhones(path), want);
    EXPECT_EQ(CheckList(path), std::vector<std::string>{});
    EXPECT_EQ(f.dir.Entries(), Names{"list.qln"});
}

// Another program changed the list after this store read a record. Where
// the whole record was read (an edit, the card), the change finds it again
// where it now stands; where only its name was read, record 1 (ADAMS now,
// not BAKER) is another listing, and the change is refused.
TEST(ListWriters, AChangeOfARecordThatIsNoLongerTheOneReadIsRefused) {
    using Step = std::function<void(ListingStore&, SeenRecord&)>;
    const Step readWhole = [](ListingStore& s, SeenRecord& seen) { s.ReadListing(1, &seen); };
    const Step readName = [](ListingStore& s, SeenRecord& seen) { s.ReadListingName(1, &seen); };
    struct Case {
        const char* what;
        Step read;
        Step change;
        // The names and phones after the change; none: refused.
        std::vector<std::pair<std::string, std::string>> after;
    } cases[] = {
        {"rewrite after the edit's read",
         readWhole,
         [](ListingStore& s, SeenRecord& seen) {
             EXPECT_EQ(s.RewriteListing(1, Plain("BAKER", "555", 2), &seen), 2);
         },
         {{"AARON", ""}, {"ADAMS", ""}, {"BAKER", "555"}, {"CLARK", ""}, {"DAVIS", ""}}},
        {"replace after the edit's read",
         readWhole,
         [](ListingStore& s, SeenRecord& seen) {
             EXPECT_EQ(s.ReplaceListing(1, Plain("BAKERS", "555", 2), &seen).record, 2);
         },
         {{"AARON", ""}, {"ADAMS", ""}, {"BAKERS", "555"}, {"CLARK", ""}, {"DAVIS", ""}}},
        {"delete after the card's read",
         readWhole,
         [](ListingStore& s, SeenRecord& seen) { EXPECT_EQ(s.DeleteListing(1, &seen).record, 2); },
         {{"AARON", ""}, {"ADAMS", ""}, {"CLARK", ""}, {"DAVIS", ""}}},
        {"rewrite of a record read by nobody",
         [](ListingStore&, SeenRecord&) {},
         [](ListingStore& s, SeenRecord& seen) {
             s.RewriteListing(1, Plain("BAKER", "555", 2), &seen);
         },
         {}},
        {"delete after its name was read",
         readName,
         [](ListingStore& s, SeenRecord& seen) { s.DeleteListing(1, &seen); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreOnFile f(Names{"ADAMS", "BAKER", "CLARK", "DAVIS"});
        SeenRecord seen;
        c.read(f.store, seen);
        OtherStore other(f.path);
        other.store.InsertListing(Plain("AARON"));
        const std::string changed = f.Bytes();
        if (c.after.empty()) {
            try {
                c.change(f.store, seen);
                ADD_FAILURE() << "the change went through";
            } catch (const platform::FileError& e) {
                EXPECT_EQ(e.Kind(), shared::ErrorKind::Changed);
            }
            EXPECT_EQ(f.Bytes(), changed);
        } else {
            c.change(f.store, seen);
            EXPECT_EQ(NamesAndPhones(f.path), c.after);
        }
        EXPECT_EQ(f.dir.Entries(), Names{"list.qln"});
    }

    // A listing the other program changed (or removed) is no longer the one
    // read: every change of it is refused, and says why.
    for (const Step& change :
         std::vector<Step>{[](ListingStore&s, SeenRecord&seen) {
                               s.RewriteListing(1, Plain("BAKER", "557", 2), &seen);
                           },
                           [](ListingStore&s, SeenRecord&seen) { s.DeleteListing(1, &seen); }}) {
        StoreOnFile f(Names{"ADAMS", "BAKER", "CLARK"});
        SeenRecord seen;
        f.store.ReadListing(1, &seen);
        OtherStore other(f.path);
        other.store.RewriteListing(1, Plain("BAKER", "556", 2));
        const std::string changed = f.Bytes();
        try {
            change(f.store, seen);
            ADD_FAILURE() << "the change went through";
        } catch (const platform::FileError& e) {
            EXPECT_EQ(e.Kind(), shared::ErrorKind::Changed);
            EXPECT_STREQ(e.what(), "The listing was changed or removed by another program.");
        }
        EXPECT_EQ(f.Bytes(), changed);
    }

    // Unchanged since the read, the same changes go through.
    StoreOnFile f(Names{"ADAMS", "BAKER", "CLARK"});
    SeenRecord seen;
    f.store.ReadListing(1, &seen);
    f.store.RewriteListing(1, Plain("BAKER", "555", 2), &seen);
    f.store.RewriteListing(1, Plain("BAKER", "556", 2), &seen);
    EXPECT_EQ(FieldOf(f.store.ReadListing(1), Phone), "556");
    f.store.ReadListingName(1, &seen);
    EXPECT_EQ(f.store.DeleteListing(1, &seen).record, 1);
    EXPECT_EQ(f.Names(), (Names{"ADAMS", "CLARK"}));
}

// A store that counted 2 listings adds after another program added a third:
// the insertion sees all three, and its new copy carries the index of every
// record, so ZED is found by its letter.
TEST(ListWriters, AChangeWorksFromTheFileNotFromAStaleCount) {
    StoreOnFile f(Names{"ADAMS", "BAKER"});
    OtherStore other(f.path);
    other.store.InsertListing(Plain("YATES"));
    const ReadStats before = f.store.Stats();
    const ListChange change = f.store.InsertListing(Plain("ZED"));
    EXPECT_EQ(change.record, 3);
    // The count the browser takes after the change, and the index the new
    // copy carries.
    EXPECT_EQ(change.count, 4);
    EXPECT_TRUE(change.index == f.store.Index);
    f.state.ListingCount = static_cast<int32_t>(change.count);
    const ReadStats afterInsert = f.store.Stats();
    EXPECT_EQ(afterInsert.opens - before.opens, 1);

    EXPECT_EQ(f.Names(), (Names{"ADAMS", "BAKER", "YATES", "ZED"}));
    EXPECT_EQ(CheckList(f.path), std::vector<std::string>{});
    EXPECT_EQ(f.store.Index.first['Z'], 3);
    EXPECT_EQ(f.store.FindTypedName("ZED", f.store.Index.first['Z'], f.store.Index.last['Z']), 3);

    // A reindex on its own rebuilds from the records the file holds, not
    // from a count taken before another program changed it.
    other.Recount();
    other.store.InsertListing(Plain("ZZTOP"));
    f.store.ReindexList(f.path, 18);
    EXPECT_EQ(f.store.Index.last['Z'], 4);
    EXPECT_EQ(CheckList(f.path), std::vector<std::string>{});
}

// A writer that finds the list locked waits, bounded, then says so and
// changes nothing.
TEST(ListWriters, ALockedListIsWaitedForThenRefusedClearly) {
    const auto wait = platform::filehooks::SetLockWait(std::chrono::milliseconds(200));
    StoreOnFile f(Names{"ADAMS", "BAKER"});
    const std::string old = f.Bytes();
    int fd = ::open(f.path.c_str(), O_RDWR);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const std::vector<std::pair<const char*, std::function<void(ListingStore&)>>> changes = {
        {"insert", [](ListingStore& s) { s.InsertListing(Plain("CLARK")); }},
        {"delete", [](ListingStore& s) { s.DeleteListing(0); }},
        {"replace", [](ListingStore& s) { s.ReplaceListing(0, Plain("ZED")); }},
        {"rewrite", [](ListingStore& s) { s.RewriteListing(0, Plain("ADAMS", "1")); }},
        {"reindex", [](ListingStore& s) { s.ReindexList(s.CurrentListFile, 18); }},
        {"save index", [](ListingStore& s) { s.SaveLetterIndex(s.CurrentListFile); }},
    };
    for (const auto& [what, change] : changes) {
        try {
            change(f.store);
            ADD_FAILURE() << what << " went through the lock";
        } catch (const platform::FileError& e) {
            EXPECT_NE(std::string(e.what()).find("another program is changing it"),
                      std::string::npos)
                << what << ": " << e.what();
        }
        EXPECT_EQ(f.Bytes(), old) << what;
        EXPECT_EQ(f.dir.Entries(), Names{"list.qln"}) << what;
    }
    ::close(fd);
    f.store.InsertListing(Plain("CLARK"));
    EXPECT_EQ(f.Names(), (Names{"ADAMS", "BAKER", "CLARK"}));
    platform::filehooks::SetLockWait(wait);
}

// A list reached through a symbolic link is changed where it lies and the
// link stays; a list with a second name (a hard link) is refused, since its
// replacement would part the names.
TEST(ListWriters, LinksToAListAreKept) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    fs::create_directory(dir.File("lists"));
    const std::string real = dir.File("lists/real.qln");
    testsupport::WriteBytes(real, ListImage({"ADAMS", "CLARK"}));
    fs::create_symlink(real, dir.File("link.qln"));
    OtherStore linked(dir.File("link.qln"));
    EXPECT_EQ(linked.store.InsertListing(Plain("BAKER")).record, 1);
    EXPECT_TRUE(fs::is_symlink(dir.File("link.qln")));
    EXPECT_EQ(testsupport::NamesOf(testsupport::ReadBytes(real)),
              (Names{"ADAMS", "BAKER", "CLARK"}));
    EXPECT_EQ(dir.Entries(), (Names{"link.qln", "lists"}));

    fs::create_hard_link(real, dir.File("second.qln"));
    const std::string before = testsupport::ReadBytes(real);
    OtherStore hard(dir.File("second.qln"));
    EXPECT_THROW(hard.store.InsertListing(Plain("DAVIS")), platform::FileError);
    EXPECT_THROW(hard.store.DeleteListing(0), platform::FileError);
    EXPECT_EQ(testsupport::ReadBytes(real), before);
    EXPECT_EQ(dir.Entries(), (Names{"link.qln", "lists", "second.qln"}));
}

// An insertion killed while its scratch copy is written leaves that copy
// behind; the next change of the list removes it.
TEST(ListWriters, TheNextChangeRemovesTheCopyOfAKilledInsert) {
    StoreOnFile f(Names{"ADAMS", "BAKER"});
    struct Stop : PendingMessages {
        int fd;
        void RunPending() override {
            char c = 1;
            if (::write(fd, &c, 1) == 1)
                ::pause();
        }
    };
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        Stop stop;
        stop.fd = ready[1];
        f.store.SetPendingMessages(&stop);
        f.store.InsertListing(Plain("CLARK"));
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(f.dir.Entries().size(), 2u) << "the killed insert left its copy";

    f.store.InsertListing(Plain("DAVIS"));
    EXPECT_EQ(f.dir.Entries(), Names{"list.qln"});
    EXPECT_EQ(f.Names(), (Names{"ADAMS", "BAKER", "DAVIS"}));
}

// The copy a failed change could not remove, its time ahead of this clock (a
// shared folder whose server's clock runs ahead, or a file time taken from a
// finer clock a moment ago): the next change removes it all the same.
TEST(ListWriters, TheNextChangeRemovesACopyWhoseTimeIsAheadOfTheClock) {
    StoreOnFile f(Names{"ADAMS", "BAKER"});
    {
        testsupport::FileFault stuck([](const testsupport::FileCall& c) {
            return c.scratch && (c.call == testsupport::Call::Rename ||
                                 c.call == testsupport::Call::Remove)
                       ? EIO
                       : 0;
        });
        EXPECT_THROW(f.store.InsertListing(Plain("CLARK")), platform::FileError);
    }
    const Names left = f.dir.Entries();
    ASSERT_EQ(left.size(), 2u) << "the failed insert removed its copy";
    const std::string copy = f.dir.File(left[0] == "list.qln" ? left[1] : left[0]);
    std::filesystem::last_write_time(copy, std::filesystem::file_time_type::clock::now() +
                                               std::chrono::hours(1));

    f.store.InsertListing(Plain("DAVIS"));
    EXPECT_EQ(f.dir.Entries(), Names{"list.qln"});
    EXPECT_EQ(f.Names(), (Names{"ADAMS", "BAKER", "DAVIS"}));
}
