/*
 * Checks the store that changes and reads a list file: inserting, deleting, replacing and
 * rewriting records, keeping the letter index, and reading for the browser. StoreOnFile puts a
 * list in a file of its own and gives the store, its state and the messages shown; each test makes
 * a change and compares the file's bytes with an image built from the expected names. The state's
 * ListingCount is adjusted by the test where a second change follows the first. Read counters from
 * Stats show how much of the file an operation touched, so those tests compare differences and not
 * totals.
 */
#include "store/listingstore.h"

#include "platform/files.h"
#include "shared/constants.h"
#include "store/listcheck.h"
#include "storefixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace store;
using storetest::Int32At;
using storetest::Plain;
using storetest::StoreOnFile;
using testsupport::ListImage;
using Names = std::vector<std::string>;

namespace {

std::vector<std::string> WorkingDirectoryEntries() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator("."))
        out.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before two listings are
    // compared.
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

// A stored name is compared only over the length of the new one, and equal counts as not smaller.
// So "A" goes before "A B" and "JOHN" before "JOHN SMITH", while "SMITHS" goes after "SMITH".
TEST(ListingStore, InsertPlacesAfterTheLastSmallerName) {
    struct Case {
        Names before;
        std::string name;
        int32_t place;
    } cases[] = {
        {{}, "SMITH", 0},
        {{"ADAMS", "SMITHSON", "TAYLOR"}, "SMITH", 1},
        {{"ADAMS", "SMITH", "TAYLOR"}, "SMITH", 1}, // before the equal name
        {{"SMITH", "SMITH"}, "SMITH", 0},
        {{"ADAMS", "BAKER"}, "ZED", 2},
        {{"BAKER", "CLARK"}, "ADAMS", 0},
        {{"SMITH"}, "SMITHS", 1},
        {{"SMITHS"}, "SMITH", 0},
        {{"A B", "A C"}, "A", 0},
        {{"JOHN SMITH", "JOHNS"}, "JOHN", 0},
        {{"C", "b"}, "a", 1}, // unsigned byte order: C (67) < a (97) < b (98)
    };
    for (const auto& c : cases) {
        StoreOnFile f(c.before);
        EXPECT_EQ(f.store.InsertListing(Plain(c.name)).record, c.place) << c.name;
        Names expected = c.before;
        // The expected list is the old one with the name put at that place, which also shows that
        // the other listings keep their order.
        expected.insert(expected.begin() + c.place, c.name);
        EXPECT_EQ(f.Names(), expected) << c.name;
        EXPECT_TRUE(CheckList(f.path).empty()) << c.name;
    }
}

TEST(ListingStore, InsertIntoBlankListGivesOneRecordFile) {
    StoreOnFile f(BlankFileImage());
    EXPECT_EQ(f.store.InsertListing(Plain("SMITH", "555")).record, 0);
    const std::string bytes = f.Bytes();
    // The head of 2066 bytes and one record of 382.
    ASSERT_EQ(bytes.size(), 2448u);
    EXPECT_EQ(bytes.substr(0, 18), BlankFileImage().substr(0, 18));
    EXPECT_EQ(FieldsOf(DecodeRecord(bytes.substr(2066))).values[Phone], "555");
    // The new copy already carries its index.
    EXPECT_EQ(Int32At(bytes, 18 + 8 * 'S'), 0);
    // 22 is the 18 bytes before the index plus 4 for the entry's first number, so this is the last
    // record of S. With a single listing both numbers are 0.
    EXPECT_EQ(Int32At(bytes, 22 + 8 * 'S'), 0);
}

TEST(ListingStore, InsertOfALastSortingNameComparesOneName) {
    Names names;
    // The numbers run from 10000 to 14999 and all have five digits, so byte order equals number
    // order and the list is sorted.
    for (int k = 0; k < 5000; ++k)
        names.push_back("N" + std::to_string(10000 + k));
    StoreOnFile f(names);
    const int64_t scannedBefore = f.store.Stats().scanned;
    EXPECT_EQ(f.store.InsertListing(Plain("ZZ")).record, 5000);
    // The search begins at the end of the list: N14999 is already smaller than ZZ, so the place
    // 5000 is known after one name.
    EXPECT_EQ(f.store.Stats().scanned - scannedBefore, 1);
    EXPECT_EQ(f.Names().back(), "ZZ");
    EXPECT_TRUE(CheckList(f.path).empty());
}

// The insertion's own rules where the list is not in name order or its names
// begin with spaces: only the first L bytes of each stored name, trimmed, take
// part, and a name below record 0 always goes first. The new copy's index is
// right whatever the order.
TEST(ListingStore, InsertFollowsTheScanRulesOnUnorderedLists) {
    // The search from the end stops at the first smaller name it meets: CLARK goes to 3, behind
    // BAKER at 2, though ZED stands at 1. In the second case BAKER is below CLARK at record 0, so
    // it goes to 0 although ADAMS at 1 is smaller.
    struct Case {
        Names before;
        std::string name;
        int32_t place;
    } cases[] = {
        {{"ADAMS", "ZED", "BAKER"}, "CLARK", 3},
        {{"CLARK", "ADAMS", "DAVIS"}, "BAKER", 0},
        {{"ADAMS", "DAVIS", "BAKER"}, "ALLEN", 1},
        {{"ADAMS", "  BOB"}, "ALAN", 1}, // "  BO" trims to "BO", above ALAN
        {{"   ZED", "ADAMS"}, "BOB", 2}, // record 0 gives "", below every name
        {{"ADAMS", "BAKER"}, "", 0},     // an empty name never sorts above another
    };
    for (const auto& c : cases) {
        StoreOnFile f(c.before);
        EXPECT_EQ(f.store.InsertListing(Plain(c.name)).record, c.place) << c.name;
        // CheckList also reports records out of order, which these lists have on purpose, so only
        // problems of the letter index count as failures.
        for (const auto& p : CheckList(f.path))
            EXPECT_EQ(p.find("Letter index"), std::string::npos) << c.name << ": " << p;
    }
}

TEST(ListingStore, InsertRunsThePendingMessagesOnceWhileTheOldFileStands) {
    // Stands in for the program's pending messages. When the store calls it during an insertion,
    // it counts the call and compares the file on disk with the bytes it had before the change.
    struct Pending : PendingMessages {
        std::string path, old;
        int runs = 0;
        bool oldStood = false;
        void RunPending() override {
            ++runs;
            oldStood = testsupport::ReadBytes(path) == old;
        }
    };
    StoreOnFile f(Names{"ADAMS", "TAYLOR"});
    Pending pending;
    pending.path = f.path;
    pending.old = f.Bytes();
    // The store gets a plain pointer, so the object must live until the insertion is over; its
    // path and old bytes are set first because the callback reads them.
    f.store.SetPendingMessages(&pending);
    EXPECT_EQ(f.store.InsertListing(Plain("SMITH")).record, 1);
    EXPECT_EQ(pending.runs, 1);
    EXPECT_TRUE(pending.oldStood);
}

TEST(ListingStore, DeleteRemovesOneRecordAndCarriesTheNewIndex) {
    struct Case {
        Names before;
        int32_t i;
    } cases[] = {
        {{"SMITH"}, 0},
        {{"ADAMS", "BAKER", "CLARK"}, 0},
        {{"ADAMS", "BAKER", "CLARK"}, 1},
        {{"ADAMS", "BAKER", "CLARK"}, 2},
        {{" ADAMS", "BAKER", " CLARK"}, 0},
    };
    for (const auto& c : cases) {
        StoreOnFile f(c.before);
        const std::string old = f.Bytes();
        EXPECT_EQ(f.store.DeleteListing(c.i).record, c.i);
        const std::string bytes = f.Bytes();
        Names after = c.before;
        after.erase(after.begin() + c.i);
        // The image is built afresh from the remaining names, so equality covers the index as well
        // as the records. In the last case the first record left begins a run and the one after it
        // starts with a space.
        EXPECT_EQ(bytes, ListImage(after)) << c.i;
        // The other records are moved as they are stored, and the head keeps
        // its first 18 bytes.
        std::string moved = old;
        // For record 1 this cuts the 382 bytes from 2448 on out of the old file.
        moved.erase(static_cast<std::size_t>(RecordOffset(c.i)), 382);
        EXPECT_EQ(bytes.substr(2066), moved.substr(2066)) << c.i;
        EXPECT_EQ(bytes.substr(0, 18), old.substr(0, 18)) << c.i;
        EXPECT_TRUE(CheckList(f.path).empty());
    }
    StoreOnFile only(Names{"SMITH"});
    only.store.DeleteListing(0);
    // With its last record gone the list equals a new blank file, all index entries unset again.
    EXPECT_EQ(only.Bytes(), BlankFileImage());
}

// A piece after the last record that is shorter than a record is no record,
// and every change keeps it at the end of the list.
TEST(ListingStore, ChangesKeepTheTrailingPieceAtTheEnd) {
    // One byte and 381 bytes are the shortest and the longest piece that is not yet a record of
    // 382.
    const std::string one(1, 'x');
    const std::string longest(381, '\x7f');
    struct Case {
        const char* what;
        Names before;
        std::function<void(ListingStore&)> change;
        Names after;
    } cases[] = {
        {"insert into a blank list",
         {},
         [](ListingStore& s) { s.InsertListing(Plain("SMITH")); },
         {"SMITH"}},
        {"insert first",
         {"BAKER", "CLARK"},
         [](ListingStore& s) { s.InsertListing(Plain("ADAMS")); },
         {"ADAMS", "BAKER", "CLARK"}},
        {"insert last",
         {"ADAMS", "BAKER"},
         [](ListingStore& s) { s.InsertListing(Plain("ZED")); },
         {"ADAMS", "BAKER", "ZED"}},
        {"delete the last",
         {"ADAMS", "BAKER"},
         [](ListingStore& s) { s.DeleteListing(1); },
         {"ADAMS"}},
        {"delete the only one", {"ADAMS"}, [](ListingStore& s) { s.DeleteListing(0); }, {}},
        {"replace",
         {"ADAMS", "BAKER", "CLARK"},
         [](ListingStore& s) { s.ReplaceListing(0, Plain("DAVIS")); },
         {"BAKER", "CLARK", "DAVIS"}},
    };
    for (const std::string& tail : {one, longest})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", a piece of " + std::to_string(tail.size()));
            StoreOnFile f(ListImage(c.before, tail));
            // The piece does not count as a listing, not even at 381 bytes.
            EXPECT_EQ(f.state.ListingCount, static_cast<int32_t>(c.before.size()));
            c.change(f.store);
            // The comparison takes in the whole file, so a piece left in the middle, lost or
            // written twice would show.
            EXPECT_EQ(f.Bytes(), ListImage(c.after, tail));
        }
}

TEST(ListingStore, ReadsOfOneRecord) {
    StoreOnFile f(Names{"  ADAMS  ", "BAKER"});
    EXPECT_EQ(f.store.ReadListingName(0), "ADAMS");
    // Record 2 is one past the end. Reading only the name throws there, whereas ReadListing below
    // returns an empty string and shows a message.
    EXPECT_THROW(f.store.ReadListingName(2), platform::FileError);
    EXPECT_EQ(FieldOf(f.store.ReadListing(1), Name), "BAKER");
    // No message has come so far, so the one found below belongs to the read of record 2.
    EXPECT_TRUE(f.messages.texts.empty());
    EXPECT_EQ(f.store.ReadListing(2), "");
    EXPECT_EQ(f.messages.texts, std::vector<std::string>{shared::msg::InvalidRecordRead});
}

TEST(ListingStore, RewriteChangesOnlyItsRecord) {
    StoreOnFile f(Names{"ADAMS", "BAKER", "CLARK"});
    const std::string old = f.Bytes();
    const std::string edited = Plain("BAKER", "555 0100", 2);
    f.store.RewriteListing(1, edited);
    std::string expected = old;
    // The expected file is the old one with these 382 bytes exchanged. The index stays as it was,
    // which suits a record whose name has not changed.
    expected.replace(static_cast<std::size_t>(RecordOffset(1)), 382, ScrambleRecord(edited));
    EXPECT_EQ(f.Bytes(), expected);

    // Record 3 is one past the end of three listings: the file stays as it is and the user is
    // told.
    f.store.RewriteListing(3, Plain("ZED"));
    EXPECT_EQ(f.Bytes(), expected);
    EXPECT_EQ(f.messages.texts, std::vector<std::string>{shared::msg::InvalidRecordChange});
}

TEST(ListingStore, RebuildAndSaveTheLetterIndex) {
    // The head of a blank file is joined to the records of a full one, so the stored index is
    // unset and must be built from the records.
    StoreOnFile f(BlankFileImage() + ListImage({"ADAMS", "ALLEN", "BAKER", "CLARK"}).substr(2066));
    f.store.ReindexList(f.path, 18);
    // The second argument of ReindexList arrives as the number of visible rows; it has nothing to
    // do with the offset 18 of the index used below.
    EXPECT_EQ(f.state.VisibleRows, 18);
    const std::string bytes = f.Bytes();
    struct Entry {
        uint8_t c;
        int32_t first, last;
    } entries[] = {{'A', 0, 1}, {'B', 2, 2}, {'C', 3, 3}};
    LetterIndex expected;
    for (const auto& e : entries) {
        EXPECT_EQ(Int32At(bytes, 18 + 8 * e.c), e.first);
        EXPECT_EQ(Int32At(bytes, 22 + 8 * e.c), e.last);
        expected.first[e.c] = e.first;
        expected.last[e.c] = e.last;
    }
    // The index must be right both in memory and in the file.
    EXPECT_EQ(f.store.Index, expected);
    EXPECT_EQ(bytes.substr(18, 2048), EncodeLetterIndex(expected));

    // A list whose first two names begin with a space.
    StoreOnFile spaced(Names{" ADAMS", " ALLEN", "BAKER"});
    spaced.store.RebuildLetterIndex(spaced.path);
    LetterIndex onlyB;
    // Leading names that begin with a space start no run, so neither the space nor A gets an
    // entry, and B has just record 2.
    onlyB.first['B'] = onlyB.last['B'] = 2;
    EXPECT_EQ(spaced.store.Index, onlyB);
}

TEST(ListingStore, EmptyListIndexIsAllUnset) {
    std::string stale = BlankFileImage();
    // Eight zero bytes read as first 0 and last 0, a run of one record that an empty list does not
    // have. Reindexing must set the entry back to -1.
    stale.replace(18 + 8 * 'A', 8, std::string(8, '\0'));
    StoreOnFile f(stale);
    f.store.ReindexList(f.path, 18);
    EXPECT_EQ(f.Bytes(), BlankFileImage());
}

TEST(ListingStore, LoadKeepsTheStoredIndexAsItIs) {
    LetterIndex odd;
    // A run from 7 to 900 cannot exist in a list of one record. Loading still gives it back, since
    // it does not compare the index with the records.
    odd.first['Q'] = 7;
    odd.last['Q'] = 900;
    std::string bytes = ListImage({"ADAMS"});
    bytes.replace(18, 2048, EncodeLetterIndex(odd));
    StoreOnFile f(bytes);
    f.store.LoadLetterIndex(f.path);
    EXPECT_EQ(f.store.Index, odd);
}

TEST(ListingStore, SaveWritesOnlyWhenTheIndexDiffers) {
    namespace fs = std::filesystem;
    StoreOnFile f(Names{"ADAMS", "BAKER"});
    // An old modification time shows whether the file was written.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    // A whole year back leaves no doubt: even a file system with coarse times would show a write.
    fs::last_write_time(f.path, old);
    // The rebuild puts into memory the index the file already holds, so the first save finds
    // nothing to write.
    f.store.RebuildLetterIndex(f.path);
    f.store.SaveLetterIndex(f.path);
    EXPECT_EQ(fs::last_write_time(f.path), old);
    // One changed number is enough to make the second save write.
    f.store.Index.first['Z'] = 1;
    f.store.SaveLetterIndex(f.path);
    EXPECT_NE(fs::last_write_time(f.path), old);
    EXPECT_EQ(f.Bytes().substr(18, 2048), EncodeLetterIndex(f.store.Index));
}

TEST(ListingStore, BrowserReadsOpenOnceAndReadOnlyWhatTheyShow) {
    StoreOnFile f(Names{"ADAMS", "BAKER", "BAKERS", "BROWN", "CLARK"});
    // Runs one operation and returns how many times it opened the file and how many bytes it read,
    // as differences, because the counters run on for the life of the store.
    auto reads = [&](auto&& op) {
        ReadStats before = f.store.Stats();
        op();
        return std::pair<int64_t, int64_t>(f.store.Stats().opens - before.opens,
                                           f.store.Stats().bytes - before.bytes);
    };
    std::vector<std::string> window;
    // Three names of 40 bytes each, read after one opening.
    EXPECT_EQ(reads([&] { window = f.store.ReadNameWindow(1, 3); }), std::make_pair(1L, 120L));
    EXPECT_EQ(window, (std::vector<std::string>{"BAKER", "BAKERS", "BROWN"}));
    // A window of no rows does not even open the file.
    EXPECT_EQ(reads([&] { f.store.ReadNameWindow(0, 0); }), std::make_pair(0L, 0L));

    ListingFields card;
    EXPECT_EQ(reads([&] { card = f.store.ReadCard(4); }).first, 1);
    EXPECT_EQ(card.values[Name], "CLARK");
    // The last record is 4, so asking for 5 opens nothing and gives empty fields, replacing those
    // of the card read before.
    EXPECT_EQ(reads([&] { card = f.store.ReadCard(5); }), std::make_pair(0L, 0L));
    EXPECT_EQ(card.values, ListingFields().values);

    // The run includes both its ends, and the first name in it that begins with the typed text is
    // found. A run reaching past the list, -5 to 900, still finds CLARK at 4, while a space typed
    // after BAKER matches nothing.
    struct Lookup {
        std::string typed;
        int32_t start, end, found;
    } lookups[] = {
        {"B", 1, 3, 1},       {"BAKERS", 1, 3, 2}, {"BR", 1, 3, 3},   {"BAKERS", 3, 3, -1},
        {"BAKER ", 1, 3, -1}, {"BX", 1, 3, -1},    {"C", -5, 900, 4}, {"ADAMS", 0, 0, 0},
    };
    for (const auto& l : lookups) {
        // -2 is neither a record nor the -1 of a failed search, so a result that was never set
        // would show.
        int32_t found = -2;
        EXPECT_EQ(reads([&] { found = f.store.FindTypedName(l.typed, l.start, l.end); }).first, 1);
        EXPECT_EQ(found, l.found) << l.typed;
    }
    // A match at the start of the run reads only the typed length.
    EXPECT_EQ(reads([&] { f.store.FindTypedName("BA", 1, 3); }), std::make_pair(1L, 2L));
    // An invalid run reads nothing.
    EXPECT_EQ(reads([&] { EXPECT_EQ(f.store.FindTypedName("A", -1, -1), -1); }),
              std::make_pair(0L, 0L));
    // A run whose start lies after its end is invalid too.
    EXPECT_EQ(reads([&] { EXPECT_EQ(f.store.FindTypedName("A", 4, 2), -1); }),
              std::make_pair(0L, 0L));
}

// ReplaceListing is one replacement that equals a delete followed by an insert.
TEST(ListingStore, ReplaceEqualsDeleteThenInsert) {
    // The cases keep a name, move it both ways, name a listing that exists already and leave the
    // name empty, so the new place lies before, at or after the old one.
    const Names list = {"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS"};
    struct Case {
        int32_t i;
        std::string name;
    } cases[] = {
        {2, "CLARK"}, {2, "CLARKE"}, {0, "ZED"},   {4, "AARON"}, {4, "EVANS"},
        {1, "DAVIS"}, {3, "BAKER"},  {0, "ADAMS"}, {2, ""},      {0, "A"},
    };
    for (const auto& c : cases) {
        StoreOnFile two(list), one(list);
        two.store.DeleteListing(c.i);
        // The count is lowered by hand before the second change, as the list now has four
        // listings.
        --two.state.ListingCount;
        const int32_t expectedPlace = two.store.InsertListing(Plain(c.name, "1", 2)).record;
        // The place counts in the list without the old record. When record 1 becomes DAVIS, the
        // rest is ADAMS, CLARK, DAVIS, EVANS, and the new listing goes before the equal name at 2.
        EXPECT_EQ(one.store.ReplaceListing(c.i, Plain(c.name, "1", 2)).record, expectedPlace)
            << c.i << c.name;
        EXPECT_EQ(one.Bytes(), two.Bytes()) << c.i << " " << c.name;
        EXPECT_TRUE(CheckList(one.path).empty()) << c.i << " " << c.name;
    }
    StoreOnFile single(Names{"SMITH"});
    // With the old record left out nothing remains to compare with, so the new one goes to 0.
    EXPECT_EQ(single.store.ReplaceListing(0, Plain("JONES")).record, 0);
    EXPECT_EQ(single.Names(), Names{"JONES"});
}

TEST(ListingStore, ChangesLeaveNoScratchFileBehind) {
    // Taken before the first change, so that files already in the working directory do not count
    // as left behind.
    const auto cwdBefore = WorkingDirectoryEntries();
    StoreOnFile f(Names{"ADAMS", "BAKER"});
    f.store.InsertListing(Plain("CLARK"));
    f.store.DeleteListing(0);
    f.store.ReplaceListing(0, Plain("ZED"));
    EXPECT_EQ(f.dir.Entries(), std::vector<std::string>{"list.qln"});
    EXPECT_EQ(WorkingDirectoryEntries(), cwdBefore);
}

// A name that sorts first moves every record: its scan writes them into the
// new copy as it passes them, so the list is read once, not scanned and then
// copied; a deletion of the first listing likewise. The result is the list
// with the record in its place and the index its records give (the list is
// not in order, so that a letter begins two runs).
TEST(ListingStore, ChangesAtTheStartReadTheListOnce) {
    Names names;
    // k * 4 / 9000 goes from 0 to 3, giving 2250 names each for B, C, B again and D. The numbers
    // have six digits throughout, so each run is in order within itself.
    for (int k = 0; k < 9000; ++k)
        names.push_back(std::string(1, "BCBD"[k * 4 / 9000]) + std::to_string(100000 + k));
    const std::string image = ListImage(names);
    // 9000 records of 382 bytes are 3,438,000 bytes.
    const int64_t records = static_cast<int64_t>(image.size()) - HeadSize;
    struct Case {
        const char* what;
        std::function<int32_t(ListingStore&)> change;
        Names expected;
    } cases[] = {
        {"insert first", [](ListingStore& s) { return s.InsertListing(Plain("AARON")).record; },
         [&] {
             Names n = names;
             n.insert(n.begin(), "AARON");
             return n;
         }()},
        {"delete first", [](ListingStore& s) { return s.DeleteListing(0).record; },
         Names(names.begin() + 1, names.end())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreOnFile f(image);
        const ReadStats before = f.store.Stats();
        // Both changes act on record 0 and return it.
        EXPECT_EQ(c.change(f.store), 0);
        // One reading of the records may exceed their size by a tenth, 343,800 bytes. Even a
        // separate scan of the 40-byte names alone would add 360,000 and go over the limit.
        EXPECT_LT(f.store.Stats().bytes - before.bytes, records + records / 10);
        // The index of the records as well: a letter's later run (B) sets
        // its entries.
        EXPECT_EQ(f.Bytes(), ListImage(c.expected));
    }
}
