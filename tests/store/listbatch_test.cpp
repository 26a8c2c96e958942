// A batch of removals and insertions in one replacement: the file equals the
// one the single changes give, removals are found wherever their records
// moved, and what the file no longer holds is said.
#include "store/listbatch.h"

#include "shared/error.h"
#include "store/listcheck.h"
#include "storefixture.h"

#include <gtest/gtest.h>

namespace {

using storetest::Plain;
using storetest::StoreOnFile;

// Gives a record in its stored, masked form, which is what a batch takes. The phone tells records
// of the same name apart in the byte comparison.
std::string Stored(const std::string& name, const std::string& phone = "") {
    return store::ScrambleRecord(Plain(name, phone));
}

TEST(ListBatch, EqualsTheSameRemovalsAndInsertionsOneByOne) {
    const std::vector<std::string> names = {"ADAMS", "BAKER", "BAKER", "CLARK", "DAVIS"};
    StoreOnFile batch(names), single(names);
    store::ListBatch b;
    b.removals = {Stored("BAKER"), Stored("DAVIS")};
    b.insertions = {Stored("BAKER", "1"), Stored("AARON"), Stored("BAKER", "2"), Stored("ZED")};
    const store::ListBatchOutcome o = store::ApplyListBatch(batch.path, b);
    EXPECT_EQ(o.removed, 2);
    EXPECT_EQ(o.inserted, 4);
    EXPECT_TRUE(o.notFound.empty());
    // Five listings, less two removed, plus four inserted.
    EXPECT_EQ(o.count, 7);

    single.store.DeleteListing(1);
    single.state.ListingCount -= 1;
    // DAVIS stood at 4 and has moved to 3, since the first BAKER at 1 is already gone.
    single.store.DeleteListing(3);
    single.state.ListingCount -= 1;
    // The order of the insertions shows in the bytes: a new listing goes before its equals, so the
    // BAKER with phone 2 ends ahead of the one with phone 1, and both ahead of the BAKER that was
    // kept.
    for (const std::string& s : b.insertions) {
        single.store.InsertListing(store::DecodeRecord(s));
        single.state.ListingCount += 1;
    }
    EXPECT_EQ(batch.Bytes(), single.Bytes());
    EXPECT_TRUE(store::CheckList(batch.path).empty());
    EXPECT_EQ(batch.dir.Entries(), (std::vector<std::string>{"list.qln"}));
}

TEST(ListBatch, FindsItsRemovalsWhereverTheyAreNowAndSaysWhichAreGone) {
    StoreOnFile f(std::vector<std::string>{"BAKER", "CLARK"});
    store::ListBatch b;
    // CLARK is stored once but asked for twice, so the first request takes it and the second finds
    // nothing. notFound holds places in this vector, hence 0 for ADAMS and 2 for the second CLARK.
    b.removals = {Stored("ADAMS"), Stored("CLARK"), Stored("CLARK")};
    // Another program added a listing before the batch took the lock.
    f.store.InsertListing(Plain("AARON"));
    const store::ListBatchOutcome o = store::ApplyListBatch(f.path, b);
    EXPECT_EQ(o.removed, 1);
    EXPECT_EQ(o.notFound, (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"AARON", "BAKER"}));
    EXPECT_TRUE(store::CheckList(f.path).empty());
}

TEST(ListBatch, RefusesAListOutOfOrderAndLeavesItAsItWas) {
    const std::string image = testsupport::ListImage({"BAKER", "ADAMS"});
    StoreOnFile f(image);
    store::ListBatch b;
    b.insertions = {Stored("CLARK")};
    try {
        store::ApplyListBatch(f.path, b);
        // Reached only when nothing was thrown. ADD_FAILURE lets the test go on, so the checks of
        // the untouched file below still run.
        ADD_FAILURE() << "refused";
    } catch (const shared::Error& e) {
        EXPECT_EQ(e.Kind(), shared::ErrorKind::Corrupt);
    }
    EXPECT_EQ(f.Bytes(), image);
    EXPECT_EQ(f.dir.Entries(), (std::vector<std::string>{"list.qln"}));
}

} // namespace
