// The new copy of a list takes the records that keep their offsets through
// the kernel and builds its letter index from their first bytes: every way of
// taking them gives the same bytes, the index stays exact whatever the old one
// says, a change near the end writes a few blocks, and a kernel that refuses
// the copy is met by reading and writing.
#include "store/listcopy.h"

#include "platform/files.h"
#include "store/letterindexrule.h"
#include "store/listcheck.h"
#include "store/listingstore.h"
#include "storefixture.h"
#include "support/filefaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <random>

using namespace store;
using platform::filehooks::KeptRecords;
using storetest::KeptWay;
using storetest::Plain;
using storetest::RandomNames;
using storetest::StoreOnFile;
using testsupport::ListImage;
using Names = std::vector<std::string>;

namespace {

// The index of a list file as its records give it.
LetterIndex RuleIndexOf(const std::string& image) {
    std::vector<uint8_t> first;
    const int64_t count = RecordCount(static_cast<int64_t>(image.size()));
    for (int64_t i = 0; i < count; ++i)
        first.push_back(FirstNameByte(image[static_cast<std::size_t>(RecordOffset(i))]));
    return BuildLetterIndex(first);
}

LetterIndex StoredIndexOf(const std::string& image) {
    return DecodeLetterIndex(
        image.substr(static_cast<std::size_t>(IndexOffset), static_cast<std::size_t>(IndexSize)));
}

std::string WithIndex(std::string image, const LetterIndex& index) {
    image.replace(static_cast<std::size_t>(IndexOffset), static_cast<std::size_t>(IndexSize),
                  EncodeLetterIndex(index));
    return image;
}

// The index with the boundary between two runs moved by one record: every
// run still follows the one before, but an end no longer holds its byte.
LetterIndex ShiftedBoundary(const LetterIndex& index) {
    LetterIndex out = index;
    for (int c = 0; c < 256; ++c)
        for (int d = 0; d < 256; ++d)
            if (c != d && out.first[c] >= 0 && out.last[c] > out.first[c] &&
                out.first[d] == out.last[c] + 1) {
                --out.last[c];
                --out.first[d];
                return out;
            }
    return out;
}

struct Way {
    const char* what;
    KeptRecords how;
    // The error each copy inside the kernel is refused with; 0 for none.
    int refused;
};
const Way Ways[] = {
    {"copied", KeptRecords::Copied, 0},
    {"bytes", KeptRecords::Bytes, 0},
    {"blocks", KeptRecords::Blocks, 0},
    {"bytes, the kernel refusing (EXDEV)", KeptRecords::Bytes, EXDEV},
    {"blocks, the kernel refusing (EOPNOTSUPP)", KeptRecords::Blocks, EOPNOTSUPP},
    {"bytes, the kernel refusing (ENOSYS)", KeptRecords::Bytes, ENOSYS},
};

using Change = std::function<int64_t(ListingStore&)>;

// The file and the result of a change of a list in one way.
std::pair<std::string, int64_t> Changed(const std::string& image, const Way& way,
                                        const Change& change) {
    KeptWay kept(way.how);
    testsupport::FileFault refuse([&](const testsupport::FileCall& c) {
        return c.call == testsupport::Call::Copy ? way.refused : 0;
    });
    StoreOnFile f(image);
    const int64_t result = change(f.store);
    return {f.Bytes(), result};
}

} // namespace

// Lists short and long (past a megabyte, so that whole blocks go through the
// kernel), in order and not, with a trailing piece, with an index that is
// sound, stale or subtly wrong; changes at the start, in the middle and at the
// end: every way gives the bytes and the result of the way that reads and
// writes everything, and the new index is the one the records give.
TEST(ListSharing, EveryWayGivesTheSameBytes) {
    std::mt19937 rng(17);
    struct List {
        const char* what;
        std::string image;
    };
    std::vector<List> lists;
    for (std::size_t n : {std::size_t{3}, std::size_t{40}, std::size_t{4000}}) {
        const Names sorted = RandomNames(rng, n, true);
        const std::string image = ListImage(sorted);
        lists.push_back({"sorted", image});
        lists.push_back({"unsorted", ListImage(RandomNames(rng, n, false))});
        lists.push_back({"with a trailing piece", ListImage(sorted, std::string(100, 'x'))});
        lists.push_back({"with a blank index", WithIndex(image, LetterIndex())});
        lists.push_back(
            {"with a boundary moved", WithIndex(image, ShiftedBoundary(StoredIndexOf(image)))});
    }
    // Leading spaces before and between the runs, and runs that later ones
    // replace in the index: what the index does not determine is read.
    lists.push_back({"spaces and replaced runs", ListImage({" X", "A", " Y", "B", "AZ", " Z"})});
    lists.push_back({"only spaces", ListImage({" A", " B", "  C"})});
    // The index says the first run starts at record 0, which begins with
    // another byte; every other entry holds.
    {
        const std::string image = ListImage({"BAKER", "CLARK", "CLAY", "DAVIS"});
        LetterIndex wrong = StoredIndexOf(image);
        wrong.first['B'] = -1;
        wrong.last['B'] = -1;
        wrong.first['C'] = 0;
        lists.push_back(
            {"wrong only at the first record of its first run", WithIndex(image, wrong)});
    }
    // A run whose ends hold its byte but not a record inside it.
    lists.push_back(
        {"a run broken inside",
         WithIndex(ListImage({"ADAMS", "BAKER", "\x01" "BELL", "BROWN", "CLARK"}),
                   StoredIndexOf(ListImage({"ADAMS", "BAKER", "BELL", "BROWN", "CLARK"})))});

    for (const List& list : lists) {
        const int64_t n = RecordCount(static_cast<int64_t>(list.image.size()));
        const std::string name = RandomNames(rng, 1, false)[0];
        const int32_t middle = static_cast<int32_t>(n / 2);
        const int32_t late = static_cast<int32_t>(std::max<int64_t>(0, n - 2));
        const std::pair<const char*, Change> changes[] = {
            {"insert first", [](ListingStore& s) { return s.InsertListing(Plain("")).record; }},
            {"insert", [&](ListingStore& s) { return s.InsertListing(Plain(name)).record; }},
            {"insert last", [](ListingStore& s) { return s.InsertListing(Plain("~~")).record; }},
            {"delete first", [](ListingStore& s) { return s.DeleteListing(0).record; }},
            {"delete middle", [&](ListingStore& s) { return s.DeleteListing(middle).record; }},
            {"delete late", [&](ListingStore& s) { return s.DeleteListing(late).record; }},
            {"replace, moving",
             [&](ListingStore& s) { return s.ReplaceListing(middle, Plain(name)).record; }},
            {"replace late, to the end",
             [&](ListingStore& s) { return s.ReplaceListing(late, Plain("~~")).record; }},
            {"replace late, to the start",
             [&](ListingStore& s) { return s.ReplaceListing(late, Plain("")).record; }},
        };
        for (const auto& [what, change] : changes) {
            SCOPED_TRACE(std::string(list.what) + ", " + std::to_string(n) + " records, " + what);
            const auto reference = Changed(list.image, Ways[0], change);
            EXPECT_EQ(StoredIndexOf(reference.first), RuleIndexOf(reference.first));
            for (const Way& way : Ways) {
                const auto got = Changed(list.image, way, change);
                EXPECT_EQ(got.second, reference.second) << way.what;
                EXPECT_TRUE(got.first == reference.first) << way.what;
            }
        }
    }
}

// Names of a long list (past a megabyte, so that whole blocks go through the
// kernel), each letter a run of its own.
Names LongList() {
    Names names;
    for (int k = 0; k < 20000; ++k)
        names.push_back(std::string(1, static_cast<char>('A' + k * 26 / 20000)) +
                        std::to_string(100000 + k));
    return names;
}

// A change near the end of a long list writes a few blocks, not the file:
// the kept records go through the kernel, and only the first bytes of their
// names are read, whatever the old index says (sound, blank, subtly wrong, or
// wrong inside a run where a name was changed in place), so that the new
// index is exact.
TEST(ListSharing, AChangeNearTheEndWritesAFewBlocks) {
    const Names names = LongList();
    const std::string sound = ListImage(names);
    const int64_t size = static_cast<int64_t>(sound.size());
    // A name inside the run of B rewritten in place with a leading control
    // byte: the ends of every run still hold their bytes.
    std::string rewritten = sound;
    {
        StoreOnFile f(sound);
        const int32_t inside = 1500;
        ASSERT_EQ(names[inside][0], 'B');
        ASSERT_TRUE(f.store.RewriteListing(inside, Plain("\x01" + names[inside])));
        rewritten = f.Bytes();
        ASSERT_EQ(StoredIndexOf(rewritten), StoredIndexOf(sound));
        ASSERT_FALSE(RuleIndexOf(rewritten) == StoredIndexOf(sound));
    }
    struct Case {
        const char* what;
        std::string image;
    } cases[] = {
        {"sound index", sound},
        {"blank index", WithIndex(sound, LetterIndex())},
        {"boundary moved", WithIndex(sound, ShiftedBoundary(StoredIndexOf(sound)))},
        {"a name changed in place", rewritten},
    };
    // ZZ sorts last; the name of record 19000 and a letter more goes right
    // after it.
    const std::string moved = names[19000] + "A";
    const std::pair<const char*, Change> changes[] = {
        {"insert last", [](ListingStore& s) { return s.InsertListing(Plain("ZZ")).record; }},
        {"delete late", [](ListingStore& s) { return s.DeleteListing(19990).record; }},
        {"replace, moving 1000 places",
         [&](ListingStore& s) {
             EXPECT_EQ(s.ReplaceListing(18000, Plain(moved)).record, 19000);
             return 0;
         }},
    };
    for (const Case& c : cases) {
        for (const auto& [what, change] : changes) {
            SCOPED_TRACE(std::string(c.what) + ", " + what);
            KeptWay way(KeptRecords::Blocks);
            StoreOnFile f(c.image);
            testsupport::FileCallLog log;
            const int64_t before = f.store.Stats().bytes;
            change(f.store);
            const int64_t read = f.store.Stats().bytes - before;
            int64_t inKernel = 0, written = 0;
            for (const auto& call : log.Only({testsupport::Call::Copy}))
                inKernel += static_cast<int64_t>(call.size);
            for (const auto& call : log.Only({testsupport::Call::Write}))
                written += static_cast<int64_t>(call.size);
            EXPECT_GT(inKernel, size - 1100 * 382) << inKernel;
            EXPECT_LT(written, 1000 * 382 + 1200 * 382) << written;
            // About one read of the file: the first bytes, and what moves.
            EXPECT_LT(read, size + 1200 * 382) << read;
            const std::string after = f.Bytes();
            EXPECT_EQ(StoredIndexOf(after), RuleIndexOf(after));
            EXPECT_EQ(f.store.Index, RuleIndexOf(after));
        }
    }
}

// A renaming edit on a long list in the ordinary folder, the kept records
// through the kernel to the byte and in whole blocks, leaves the bytes of a
// deletion followed by an insertion: the copy of the records after the
// edited listing starts where they do, never a block early over it.
TEST(ListSharing, ARenamingEditThroughTheKernelEqualsDeleteThenInsert) {
    const Names names = LongList();
    const std::string image = ListImage(names);
    struct Edit {
        int32_t from;
        std::string name;
    } edits[] = {
        {18000, names[19000] + "A"}, // 1000 places on
        {19000, names[18000] + "A"}, // 1000 places back
        {10, names[10] + "A"},       // its own place
        {5000, "ZZ"},                // to the end
        {15000, "A"},                // to the start
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(std::to_string(e.from) + " to " + e.name);
        std::string expected;
        {
            KeptWay copied(KeptRecords::Copied);
            StoreOnFile f(image);
            f.store.DeleteListing(e.from);
            --f.state.ListingCount;
            f.store.InsertListing(Plain(e.name, "1", 2));
            expected = f.Bytes();
        }
        for (KeptRecords how : {KeptRecords::Bytes, KeptRecords::Blocks}) {
            KeptWay way(how);
            StoreOnFile f(image);
            f.store.ReplaceListing(e.from, Plain(e.name, "1", 2));
            EXPECT_TRUE(f.Bytes() == expected) << (how == KeptRecords::Bytes ? "bytes" : "blocks");
        }
    }
}

// The kernel's refusal is taken call by call, and a copy that fails for any
// other reason fails the change, which leaves the old file.
TEST(ListSharing, ACopyTheKernelRefusesIsReadAndWrittenAndOneThatFailsFailsTheChange) {
    const std::string image =
        ListImage({"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS", "FRANK", "GRANT"});
    const Change edit = [](ListingStore& s) { return s.ReplaceListing(1, Plain("ELLIS")).record; };
    const auto reference = Changed(image, Ways[0], edit);
    KeptWay way(KeptRecords::Bytes);
    {
        StoreOnFile f(image);
        int refusals = 0;
        testsupport::FileFault refuse([&](const testsupport::FileCall& c) {
            if (c.call != testsupport::Call::Copy)
                return 0;
            ++refusals;
            return EXDEV;
        });
        EXPECT_EQ(edit(f.store), reference.second);
        // The records before and after the moved ones: each asked the kernel.
        EXPECT_EQ(refusals, 2);
        EXPECT_EQ(f.Bytes(), reference.first);
    }
    {
        StoreOnFile f(image);
        testsupport::FileFault fail([](const testsupport::FileCall& c) {
            return c.call == testsupport::Call::Copy ? EIO : 0;
        });
        EXPECT_THROW(edit(f.store), platform::FileError);
        EXPECT_THROW(f.store.InsertListing(Plain("ZED")), platform::FileError);
        EXPECT_EQ(f.Bytes(), image);
        EXPECT_EQ(f.dir.Entries(), std::vector<std::string>{"list.qln"});
    }
}
