// The list file under failures, kills and hostile content: it is always the
// old file or the new one, whole, and nothing is read outside the records.
#include "store/listingstore.h"

#include "platform/files.h"
#include "store/listcheck.h"
#include "store/listcopy.h"
#include "storefixture.h"
#include "support/filefaults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>

#include <sys/statvfs.h>
#include <unistd.h>

using namespace store;
using storetest::Plain;
using storetest::RandomNames;
using storetest::StoreOnFile;
using testsupport::ListImage;
using Names = std::vector<std::string>;

namespace {

// The placement of a name in a list of stored names, record by record.
int64_t ExpectedPlace(const Names& stored, int64_t scanCount, const std::string& plainName) {
    // Blanks at both ends go. A string of blanks alone gives an empty string, because
    // find_first_not_of then returns npos and substr would throw on it.
    auto trim = [](std::string s) {
        std::size_t b = s.find_first_not_of(' ');
        if (b == std::string::npos)
            return std::string();
        return s.substr(b, s.find_last_not_of(' ') - b + 1);
    };
    const std::string name = trim(plainName);
    const std::size_t len = name.size();
    // A stored name is compared only over as many characters as the new name has: "AB" against
    // "ABLE" compares equal, so "AB" does not count as greater.
    auto leading = [&](const std::string& s) {
        return trim((s + std::string(40, ' ')).substr(0, len));
    };
    int64_t place = 0;
    // The scan runs from the end and stops at the last record that is smaller, even when the list
    // is out of order. With "B", "D", "A" stored, "C" stops at "A" and gets place 3, although "D"
    // stands before it. A name equal to a stored one is not greater, so in a sorted list it lands
    // before its equals.
    for (int64_t n = scanCount - 1; n >= 0; --n)
        if (name > leading(stored[static_cast<std::size_t>(n)])) {
            place = n + 1;
            break;
        }
    // The first record overrides the scan: with "D", "A" stored, "C" would get place 2, but being
    // less than "D" it goes to 0. The test on scanCount keeps stored[0] from being read in an
    // empty list.
    if (scanCount > 0 && name < leading(stored[0]))
        place = 0;
    return place;
}

// Only messages that mention the letter index count here; whatever else CheckList reports about
// the file is passed over.
bool NoIndexProblem(const std::string& path) {
    for (const auto& p : CheckList(path))
        if (p.find("Letter index") != std::string::npos)
            return false;
    return true;
}

} // namespace

// Lists of a few blocks, changed at random places: every placement follows the
// scan rule, every new copy carries the index its records give, and a replace
// is byte for byte a delete followed by an insert.
TEST(ListSafety, RandomChangesAcrossBlocksKeepPlacementAndIndex) {
    // The seed is fixed, so the generator gives the same numbers on each run and a failing round
    // can be repeated.
    std::mt19937 rng(11);
    for (int round = 0; round < 4; ++round) {
        const bool sorted = round % 2 == 0;
        // The list has 300 to 499 records more than one block holds, so random positions fall on
        // both sides of a block boundary.
        Names names = RandomNames(rng, BlockRecords + 300 + rng() % 200, sorted);
        StoreOnFile f(names);
        StoreOnFile g(names);
        for (int step = 0; step < 3; ++step) {
            const std::string name = RandomNames(rng, 1, false)[0];
            const int32_t i = static_cast<int32_t>(rng() % names.size());
            // f: replace; g: delete then insert.
            Names without = names;
            // The expected place is worked out on the list without the old record, since a replace
            // numbers its result as if the deletion had come first.
            without.erase(without.begin() + i);
            const int64_t expected =
                ExpectedPlace(without, static_cast<int64_t>(without.size()), name);
            ASSERT_EQ(f.store.ReplaceListing(i, Plain(name)).record, expected);
            g.store.DeleteListing(i);
            // The test keeps the count in step by hand. Left one too high it would exceed the
            // records in the file, and the insert would be refused, as
            // BadFilesAndRecordNumbersFailClearly expects. The store f needs no such step, because
            // a replace leaves the count as it was.
            --g.state.ListingCount;
            // The index is checked between the two halves, because the insert writes a new one and
            // would hide a wrong index left by the delete.
            ASSERT_TRUE(NoIndexProblem(g.path));
            ASSERT_EQ(g.store.InsertListing(Plain(name)).record, expected);
            ++g.state.ListingCount;
            ASSERT_EQ(f.Bytes(), g.Bytes());
            ASSERT_TRUE(NoIndexProblem(f.path));
            // The model list takes the same change, so that the next step starts from what both
            // files now hold.
            names = without;
            names.insert(names.begin() + expected, name);
            ASSERT_EQ(f.Bytes(), ListImage(names));
        }
        const std::string name = RandomNames(rng, 1, false)[0];
        const int64_t expected = ExpectedPlace(names, static_cast<int64_t>(names.size()), name);
        ASSERT_EQ(f.store.InsertListing(Plain(name)).record, expected);
        names.insert(names.begin() + expected, name);
        ASSERT_EQ(f.Bytes(), ListImage(names));
    }
}

// A failure at each step of a change in turn, until the change goes through:
// every time the list is the old file and no scratch file stays.
TEST(ListSafety, AFailureAtAnyStepLeavesTheOldFile) {
    std::mt19937 rng(5);
    const Names names = RandomNames(rng, 2 * BlockRecords + 10, true);
    struct Case {
        const char* what;
        std::function<void(ListingStore&)> change;
    } cases[] = {
        {"insert first", [](ListingStore& s) { s.InsertListing(Plain("A")); }},
        {"insert last", [](ListingStore& s) { s.InsertListing(Plain("ZZZ")); }},
        {"delete", [](ListingStore& s) { s.DeleteListing(BlockRecords + 3); }},
        {"replace", [](ListingStore& s) { s.ReplaceListing(5, Plain("C")); }},
    };
    for (const auto& c : cases) {
        // A run without faults on a separate file gives the bytes that the change must produce
        // once it finally gets through.
        StoreOnFile reference(names);
        c.change(reference.store);
        const std::string changed = reference.Bytes();

        StoreOnFile f(names);
        const std::string old = f.Bytes();
        int failures = 0;
        // The loop has no bound of its own: the fault moves one step later each time, and the loop
        // ends when the change finishes before reaching it. A change of six steps would fail six
        // times and succeed on the seventh try. The same store is used throughout, so each try
        // also shows that it still works after a failure.
        for (int step = 1;; ++step) {
            testsupport::FailAtStep(step);
            try {
                c.change(f.store);
                testsupport::ResetSteps();
                break;
            } catch (const platform::FileError&) {
                ++failures;
            }
            // The fault is cleared before the checks, so that it is not still set while the test
            // looks at the file and the folder.
            testsupport::ResetSteps();
            ASSERT_EQ(f.Bytes(), old) << c.what << " step " << step;
            ASSERT_EQ(f.dir.Entries(), std::vector<std::string>{"list.qln"}) << c.what;
        }
        // Without this the test could pass with no fault ever raised, since the loop would then
        // end at its first step.
        EXPECT_GT(failures, 3) << c.what;
        EXPECT_EQ(f.Bytes(), changed) << c.what;
        EXPECT_EQ(f.dir.Entries(), std::vector<std::string>{"list.qln"}) << c.what;
    }
}

TEST(ListSafety, ChangesToAReadOnlyOrVanishedListFailAndTouchNothing) {
    const std::vector<std::pair<const char*, std::function<void(ListingStore&)>>> changes = {
        {"insert", [](ListingStore& s) { s.InsertListing(Plain("SMITH")); }},
        {"delete", [](ListingStore& s) { s.DeleteListing(0); }},
        {"replace", [](ListingStore& s) { s.ReplaceListing(0, Plain("SMITH")); }},
        {"rewrite", [](ListingStore& s) { s.RewriteListing(0, Plain("ADAMS", "1")); }},
    };
    for (const auto& [what, change] : changes) {
        StoreOnFile f(Names{"ADAMS", "BAKER"});
        const std::string old = f.Bytes();
        // The default option of permissions replaces all the bits, so the file keeps nothing but
        // read access for its owner.
        std::filesystem::permissions(f.path, std::filesystem::perms::owner_read);
        EXPECT_THROW(change(f.store), platform::FileError) << what;
        EXPECT_EQ(f.Bytes(), old) << what;
        EXPECT_EQ(f.dir.Entries(), std::vector<std::string>{"list.qln"}) << what;

        StoreOnFile gone(Names{"ADAMS", "BAKER"});
        std::filesystem::remove(gone.path);
        EXPECT_THROW(change(gone.store), platform::FileError) << what;
        // The folder must stay empty: a failed change may not create a new list in place of the
        // one that vanished.
        EXPECT_TRUE(gone.dir.Entries().empty()) << what;
    }
}

// Hostile files and counts: a clear file error, nothing written, and no read
// outside the records.
TEST(ListSafety, BadFilesAndRecordNumbersFailClearly) {
    const std::string three = ListImage({"ADAMS", "BAKER", "CLARK"});
    struct Case {
        const char* what;
        std::string bytes;
        // The count is given apart from the bytes so that the two can disagree. With three records
        // and a count of 9, record 3 is inside the count but not in the file, so a check against
        // the count alone would let it through.
        int32_t listingCount;
        std::function<void(ListingStore&)> op;
    } cases[] = {
        {"insert, short file", std::string(100, 'x'), 0,
         [](ListingStore& s) { s.InsertListing(Plain("A")); }},
        {"delete, short file", std::string(100, 'x'), 0,
         [](ListingStore& s) { s.DeleteListing(0); }},
        {"load, short file", std::string(100, 'x'), 0,
         [](ListingStore& s) { s.LoadLetterIndex(s.CurrentListFile); }},
        {"save, short file", std::string(100, 'x'), 0,
         [](ListingStore& s) { s.SaveLetterIndex(s.CurrentListFile); }},
        {"rebuild, count above the file", three, 4,
         [](ListingStore& s) { s.RebuildLetterIndex(s.CurrentListFile); }},
        {"insert, count above the file", three, 4,
         [](ListingStore& s) { s.InsertListing(Plain("A")); }},
        {"delete past the end", three, 3, [](ListingStore& s) { s.DeleteListing(3); }},
        {"delete a negative record", three, 3, [](ListingStore& s) { s.DeleteListing(-1); }},
        {"replace past the end", three, 3,
         [](ListingStore& s) { s.ReplaceListing(3, Plain("A")); }},
        {"rewrite past the file", three, 9,
         [](ListingStore& s) { s.RewriteListing(3, Plain("A")); }},
        {"rewrite into the partial record", three + std::string(100, 'x'), 9,
         [](ListingStore& s) { s.RewriteListing(3, Plain("A")); }},
        {"read past the file", three, 9, [](ListingStore& s) { s.ReadListing(5); }},
        {"read a negative record", three, 3, [](ListingStore& s) { s.ReadListing(-1); }},
        {"name past the end", three, 3, [](ListingStore& s) { s.ReadListingName(3); }},
        {"window past the end", three, 3, [](ListingStore& s) { s.ReadNameWindow(2, 2); }},
        {"card past the file", three, 9, [](ListingStore& s) { s.ReadCard(5); }},
    };
    for (const auto& c : cases) {
        StoreOnFile f(c.bytes);
        f.state.ListingCount = c.listingCount;
        EXPECT_THROW(c.op(f.store), platform::FileError) << c.what;
        EXPECT_EQ(f.Bytes(), c.bytes) << c.what;
        EXPECT_EQ(f.dir.Entries(), std::vector<std::string>{"list.qln"}) << c.what;
    }
}

TEST(ListSafety, LookupStaysInsideTheRecordsWhateverTheIndexSays) {
    LetterIndex bad;
    // The range for B starts before the first record and ends far past the last; the one for C
    // runs backwards, from 2 to -7.
    bad.first['B'] = -40;
    bad.last['B'] = 1 << 30;
    bad.first['C'] = 2;
    bad.last['C'] = -7;
    std::string bytes = ListImage({"ADAMS", "BAKER", "CLARK"});
    // The index fills the 2048 bytes from offset 18, so the three records themselves stay
    // readable.
    bytes.replace(18, 2048, EncodeLetterIndex(bad));
    StoreOnFile f(bytes);
    f.state.ListingCount = 40; // more than the file holds
    f.store.LoadLetterIndex(f.path);
    // Loading keeps the bad values unchanged, so it is the lookup that has to hold the range to
    // the records.
    EXPECT_EQ(f.store.Index, bad);
    // BAKER is record 1 and is found in spite of the wild range, while ZED has no match and must
    // end in -1 at the real end of the file. CLARK does exist as record 2, but its backward range
    // is empty, so it gives -1 too.
    EXPECT_EQ(f.store.FindTypedName("BAKER", f.store.Index.first['B'], f.store.Index.last['B']), 1);
    EXPECT_EQ(f.store.FindTypedName("ZED", f.store.Index.first['B'], f.store.Index.last['B']), -1);
    EXPECT_EQ(f.store.FindTypedName("CLARK", f.store.Index.first['C'], f.store.Index.last['C']),
              -1);
}

// A child inserting into a long list is killed at a random moment, several
// times: the list is always the old file or the new one, and sound.
TEST(ListSafety, KillDuringAnInsertLeavesTheOldOrTheNewFile) {
    constexpr int64_t records = 100000;
    testsupport::TempDir dir;
    const std::string path = dir.File("big.qln");
    std::string old;
    {
        Names names;
        for (int64_t k = 0; k < records; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "N%07lld", static_cast<long long>(k));
            names.push_back(name);
        }
        old = testsupport::ListImage(names);
    }
    // The largest name in the list is N0099999, so this one sorts after them all and the insert
    // goes to the end.
    const std::string inserted = Plain("N0100000A");

    // Each call builds its own state and store, so each run starts from the same count whatever an
    // earlier run did.
    auto insert = [&] {
        shared::BrowserState state;
        state.ListingCount = static_cast<int32_t>(records);
        storetest::RecordedMessages messages;
        ListingStore store(state, messages);
        store.CurrentListFile = path;
        store.InsertListing(inserted);
    };
    testsupport::WriteBytes(path, old);
    // One undisturbed insert is timed to show how long a change takes, which gives the span for
    // the kills. It also leaves the new file to compare with.
    const auto start = std::chrono::steady_clock::now();
    insert();
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string changed = testsupport::ReadBytes(path);
    // One record is 382 bytes, and the file must grow by exactly that.
    ASSERT_EQ(changed.size(), old.size() + 382);

    storetest::KillDuringChange(path, old, changed, insert,
                                std::chrono::duration_cast<std::chrono::microseconds>(took), 4, 3);
}

// A sparse list of nearly the largest count takes a few kilobytes on the disk
// but its new copy would take 820 GB: every change that writes a copy is
// refused before it writes any, and says why.
TEST(ListSafety, ACopyTheFolderHasNoRoomForIsRefusedBeforeItIsWritten) {
    // This is 2147483646, one below the largest int32_t, so the count still fits after an insert.
    // At 382 bytes a record it comes to about 820.3 GB, the figure looked for in the message
    // below.
    constexpr int64_t count = (int64_t{1} << 31) - 2;
    const std::vector<std::pair<const char*, std::function<void(ListingStore&)>>> changes = {
        {"insert sorting last", [](ListingStore& s) { s.InsertListing(Plain("ZED")); }},
        {"insert sorting first", [](ListingStore& s) { s.InsertListing(Plain("AARON")); }},
        {"delete", [](ListingStore& s) { s.DeleteListing(0); }},
        {"replace", [](ListingStore& s) { s.ReplaceListing(0, Plain("SMITH")); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        StoreOnFile f(Names{"ADAMS"});
        // Growing the file with truncate leaves a hole that reads as zeros, so only ADAMS at
        // record 0 is real data.
        if (::truncate(f.path.c_str(), static_cast<off_t>(RecordOffset(count))) != 0)
            GTEST_SKIP() << "this file system holds no sparse file of that size";
        struct statvfs fs;
        ASSERT_EQ(::statvfs(f.dir.Path().c_str(), &fs), 0);
        // f_bavail counts blocks of f_frsize bytes, and the cast keeps the product in 64 bits.
        // With enough room the change would really write the copy, so the test is skipped.
        if (static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize >= RecordOffset(count))
            GTEST_SKIP() << "this folder has room for a copy of 820 GB";
        f.state.ListingCount = static_cast<int32_t>(count);
        // The counter is taken before the change, so that only the bytes read by the change itself
        // are measured.
        const ReadStats before = f.store.Stats();
        try {
            change(f.store);
            ADD_FAILURE() << "the change went through";
        } catch (const platform::FileError& e) {
            EXPECT_EQ(e.Kind(), shared::ErrorKind::NoSpace);
            EXPECT_NE(std::string(e.what()).find("820.3 GB"), std::string::npos) << e.what();
        }
        // Nothing of the list was read for it but what names the record.
        EXPECT_LE(f.store.Stats().bytes - before.bytes, RecordSize);
        EXPECT_EQ(f.dir.Entries(), std::vector<std::string>{"list.qln"});
        // The size stands in for a comparison of the bytes, which would mean reading the whole 820
        // GB.
        EXPECT_EQ(platform::FileSize(f.path), static_cast<uint64_t>(RecordOffset(count)));
    }
}
