// The one record scanner: its blocks, what it reads, its decoded fields, its
// early stop and its bounds.
#include "store/recordscanner.h"

#include "platform/files.h"
#include "storefixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace store;
using testsupport::Listing;

namespace {

// What one pass handed to its visitor, with the blocks in visiting order, so a backward pass lists
// the highest records first.
struct Pass {
    std::vector<std::pair<int64_t, int64_t>> blocks; // first, count
    int64_t bytes = 0;
    bool ran = false;
};

// A list of n names N0000000 .. in one temporary file.
struct ScannedList {
    // Must stay declared before path: members are initialized in declaration order, and the
    // initializer of path calls dir.File.
    testsupport::TempDir dir;
    std::string path = dir.File("l.qln");
    explicit ScannedList(int64_t n, const std::string& tail = "") {
        std::vector<std::string> names;
        // Starting at 1000000 keeps seven digits in every number, so the names sort as text in
        // record order: N1000000, N1000001 and so on.
        for (int64_t k = 0; k < n; ++k)
            names.push_back("N" + std::to_string(1000000 + k));
        testsupport::WriteBytes(path, testsupport::ListImage(names, tail));
    }
};

TEST(RecordScanner, BlocksAndBytesOfEachPass) {
    // Two full blocks and a short one of 5 records, so a whole pass meets both the block limit and
    // a remainder. The four bytes of "tail" are too few for a record and must not raise Count().
    const int64_t n = 2 * BlockRecords + 5;
    ScannedList list(n, "tail");
    struct Case {
        const char* what;
        bool backward;
        int64_t from, to;
        std::size_t prefix;
        std::vector<std::pair<int64_t, int64_t>> blocks;
    } cases[] = {
        {"forward, whole",
         false,
         0,
         n,
         382,
         {{0, BlockRecords}, {BlockRecords, BlockRecords}, {2 * BlockRecords, 5}}},
        {"forward, a range", false, 3, 10, 4, {{3, 7}}},
        {"forward, nothing", false, 7, 7, 40, {}},
        // Backward blocks grow from one record, so a pass that stops at once
        // reads one record's prefix.
        {"backward, nothing", true, 4, 4, 40, {}},
        {"backward, growing", true, 0, 20, 3, {{19, 1}, {17, 2}, {13, 4}, {5, 8}, {0, 5}}},
        {"backward, capped", true, 0, n, 40, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own file handle, counters and scanner, so stats.bytes below holds the
        // bytes of that one pass.
        platform::OpenFile f(list.path, platform::OpenFile::Mode::Read);
        ReadStats stats;
        RecordScanner scanner(f, stats);
        EXPECT_EQ(scanner.Count(), n);
        Pass p;
        auto visit = [&](const RecordBlock& b) {
            p.blocks.emplace_back(b.first, b.count);
            // The stored bytes are those of the file, record by record.
            const std::string bytes = testsupport::ReadBytes(list.path);
            for (int64_t k = 0; k < b.count; ++k) {
                // Within a block only the last record is cut to the prefix. Those before it lie
                // whole in the buffer, since the block is read as one run of bytes.
                const std::size_t width = k + 1 < b.count ? 382 : c.prefix;
                EXPECT_EQ(std::string(b.Record(k), width),
                          bytes.substr(static_cast<std::size_t>(RecordOffset(b.first + k)), width));
            }
            return true;
        };
        // The case is picked by its text, so a renamed label would fall through to the general
        // comparison and fail there against its empty block list.
        if (std::string(c.what) == "backward, capped") {
            // Too long to compare byte by byte: the block sizes alone.
            int64_t expected = 1, covered = 0;
            EXPECT_TRUE(scanner.Backward(0, n, c.prefix, [&](const RecordBlock& b) {
                // Sizes run 1, 2, 4 and so on up to BlockRecords, and the final block takes what
                // is left. Each block must end where the one visited before it began, which rules
                // out gaps and overlaps.
                EXPECT_EQ(b.count, std::min(expected, n - covered));
                EXPECT_EQ(b.first + b.count, n - covered);
                covered += b.count;
                expected = std::min(expected * 2, BlockRecords);
                return true;
            }));
            EXPECT_EQ(covered, n);
            continue;
        }
        p.ran = c.backward ? scanner.Backward(c.from, c.to, c.prefix, visit)
                           : scanner.Forward(c.from, c.to, c.prefix, visit);
        // True means that no visit stopped the pass, so an empty range such as 7 to 7 also returns
        // true.
        EXPECT_TRUE(p.ran);
        EXPECT_EQ(p.blocks, c.blocks);
        // Every block costs its records in full except the last, which costs the prefix. For
        // records 3 to 10 with prefix 4 that is 6 * 382 + 4 = 2296 bytes, and an empty range costs
        // nothing.
        int64_t bytes = 0;
        for (const auto& [first, count] : c.blocks)
            bytes += (count - 1) * RecordSize + static_cast<int64_t>(c.prefix);
        EXPECT_EQ(stats.bytes, bytes);
    }
}

TEST(RecordScanner, StopsWhenTheVisitSaysSo) {
    ScannedList list(BlockRecords + 10);
    platform::OpenFile f(list.path, platform::OpenFile::Mode::Read);
    ReadStats stats;
    RecordScanner scanner(f, stats);
    int64_t seen = 0;
    // Records 0 to 4 return true and record 5 returns false. The refused record was visited too,
    // hence 6 visits.
    EXPECT_FALSE(scanner.EachStored(0, scanner.Count(), 40, [&](int64_t i, const char*) {
        ++seen;
        return i < 5;
    }));
    EXPECT_EQ(seen, 6);
    // One block was read, no more.
    EXPECT_EQ(stats.bytes, (BlockRecords - 1) * RecordSize + 40);

    // The scanner keeps adding to this same object, so clearing it in place leaves only the bytes
    // of the next pass.
    stats = ReadStats();
    // The first backward block is a single record, so stopping there costs just its 40-byte
    // prefix.
    EXPECT_FALSE(
        scanner.Backward(0, scanner.Count(), 40, [](const RecordBlock&) { return false; }));
    EXPECT_EQ(stats.bytes, 40);
}

TEST(RecordScanner, DecodesRecordsAndChosenFields) {
    testsupport::TempDir dir;
    std::vector<ListingFields> listings = {Listing("  ADAMS ", "555 0100"), Listing("BAKER")};
    listings[1].values[Address] = "1 High St\r\nTown";
    listings[1].values[Notes] = std::string(100, 'n');
    const std::string image = testsupport::ListingsImage(listings, "xyz");
    testsupport::WriteBytes(dir.File("l.qln"), image);
    platform::OpenFile f(dir.File("l.qln"), platform::OpenFile::Mode::Read);
    ReadStats stats;
    RecordScanner scanner(f, stats);

    std::vector<std::string> plains;
    // These decoded records are first checked against DecodeRecord on the file's bytes, then serve
    // as the reference for the field passes below.
    EXPECT_TRUE(scanner.EachDecoded(0, 2, [&](int64_t, const char* plain) {
        plains.emplace_back(plain, 382);
        return true;
    }));
    ASSERT_EQ(plains.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_EQ(plains[k], DecodeRecord(image.substr(RecordOffset(k), 382)));

    // Both records fall in one block: the first is read whole, the second up to the end of the
    // chosen field that lies furthest into the record. Phone with Name therefore reads 382 + 100
    // bytes, since Phone ends at 100 and Name already at 40.
    struct Case {
        FieldSet chosen;
        int64_t bytesRead; // the last record read only up to its last chosen field
    } cases[] = {
        {AllFields, 382 + 380},
        {FieldBit(Name), 382 + 40},
        {FieldBit(Phone) | FieldBit(Name), 382 + 100},
        {FieldBit(Address), 382 + 200},
    };
    for (const auto& c : cases) {
        stats = ReadStats();
        std::vector<ListingFields> got;
        EXPECT_TRUE(scanner.EachFields(0, 2, c.chosen, [&](const RecordFields& r) {
            ListingFields l;
            for (int k = 0; k < FieldCount; ++k)
                l.values[k] = std::string(r.text[k]);
            // The stored bytes are compared with the raw image, not with the decoded text. Every
            // case reads at least 40 bytes of the last record, so this comparison stays within
            // what was read.
            EXPECT_EQ(std::string(r.stored, 40), image.substr(RecordOffset(r.record), 40));
            got.push_back(l);
            return true;
        }));
        EXPECT_EQ(stats.bytes, c.bytesRead) << c.chosen;
        ASSERT_EQ(got.size(), 2u);
        // A field that was not chosen must come back empty, even where its bytes were read on the
        // way to a later one, as Name is when only Address is chosen.
        for (std::size_t k = 0; k < 2; ++k)
            for (int fi = 0; fi < FieldCount; ++fi)
                EXPECT_EQ(got[k].values[fi], c.chosen & FieldBit(static_cast<Field>(fi))
                                                 ? FieldOf(plains[k], static_cast<Field>(fi))
                                                 : std::string())
                    << k << " " << fi;
    }
}

// The file holds three records and seven bytes more, which make no fourth. A bad range is refused
// as a whole: 2 to 4 does not even deliver record 2, and the byte count of 0 shows that the range
// is checked before reading.
TEST(RecordScanner, ARangeBeyondTheRecordsIsAFileError) {
    ScannedList list(3, "partial");
    platform::OpenFile f(list.path, platform::OpenFile::Mode::Read);
    ReadStats stats;
    RecordScanner scanner(f, stats);
    EXPECT_EQ(scanner.Count(), 3);
    auto none = [](const RecordBlock&) {
        ADD_FAILURE() << "nothing may be visited";
        return true;
    };
    EXPECT_THROW(scanner.Forward(0, 4, 382, none), platform::FileError);
    EXPECT_THROW(scanner.Backward(2, 4, 1, none), platform::FileError);
    EXPECT_THROW(scanner.Forward(-1, 2, 382, none), platform::FileError);
    EXPECT_THROW(scanner.Forward(3, 2, 382, none), platform::FileError);
    EXPECT_EQ(stats.bytes, 0);
}

// Records counted before that the file no longer holds: the file changed
// since; a range that is no range: the caller's.
TEST(RecordScanner, ARangeBeyondTheFileIsAChangeAndOneBackwardsInvalidInput) {
    ScannedList list(3, "");
    platform::OpenFile f(list.path, platform::OpenFile::Mode::Read);
    ReadStats stats;
    RecordScanner scanner(f, stats);
    // Returns the kind of the error thrown. If nothing is thrown it records a failure and returns
    // Io, which none of the expectations below accept.
    const auto kindOf = [&](int64_t from, int64_t to) {
        try {
            scanner.Forward(from, to, 382, [](const RecordBlock&) { return true; });
        } catch (const platform::FileError& e) {
            return e.Kind();
        }
        ADD_FAILURE() << from << ".." << to << " was read";
        return shared::ErrorKind::Io;
    };
    // 0 to 4 is a proper range that merely asks for more than the three records present, while the
    // two below are wrong whatever the file holds.
    EXPECT_EQ(kindOf(0, 4), shared::ErrorKind::Changed);
    EXPECT_EQ(kindOf(-1, 2), shared::ErrorKind::InvalidInput);
    EXPECT_EQ(kindOf(3, 2), shared::ErrorKind::InvalidInput);
}

} // namespace
