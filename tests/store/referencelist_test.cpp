// The store on the reference list of tests/data, which was written from the
// format's definition: every read gives what the format says the bytes hold,
// and every change writes the bytes the format gives, compared with the
// checked-in results. A change to a mask, an offset, a width or the index
// rule fails here before any existing list is misread.
#include "store/listingstore.h"

#include "storefixture.h"
#include "support/referencefiles.h"

#include <gtest/gtest.h>

#include <functional>

using namespace store;
using storetest::StoreOnFile;
using testsupport::ReadBytes;
using testsupport::ReferenceListings;
using testsupport::ReferencePath;

namespace {

LetterIndex Entries(const testsupport::IndexEntries& entries) {
    LetterIndex index;
    for (const auto& [c, first, last] : entries) {
        index.first[c] = first;
        index.last[c] = last;
    }
    return index;
}

std::string Reference(const std::string& name) {
    return ReadBytes(ReferencePath(name));
}

std::string Plain(const std::array<std::string, 8>& fields, uint8_t marker) {
    ListingFields f;
    f.values = fields;
    return BuildPlainRecord(f, marker);
}

} // namespace

TEST(ReferenceList, OpensWithItsCountAndTheIndexItsHeadHolds) {
    const std::string bytes = Reference("reference.qln");
    ASSERT_EQ(bytes.size(), 2066u + 8 * 382 + 34);
    EXPECT_EQ(bytes.substr(0, 18), std::string("\x01\0\0\0\x12\x08\0\0"
                                               "0000000000",
                                               18));
    StoreOnFile f(bytes);
    EXPECT_EQ(f.state.ListingCount, 8);
    const LetterIndex expected =
        Entries({{'A', 0, 0}, {'B', 1, 3}, {'C', 4, 4}, {'O', 5, 5}, {'Z', 6, 6}, {0xC5, 7, 7}});
    f.store.LoadLetterIndex(f.path);
    EXPECT_EQ(f.store.Index, expected);
    f.store.RebuildLetterIndex(f.path);
    EXPECT_EQ(f.store.Index, expected);
}

TEST(ReferenceList, TheWindowTheCardAndTheRecordsReadAsWritten) {
    StoreOnFile f(Reference("reference.qln"));
    const auto& listings = ReferenceListings();
    std::vector<std::string> names;
    for (const auto& l : listings)
        names.push_back(l.fields[Name]);
    EXPECT_EQ(f.store.ReadNameWindow(0, 8), names);
    EXPECT_EQ(f.store.ReadNameWindow(3, 2), (std::vector<std::string>{names[3], names[4]}));
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const auto& l = listings[static_cast<std::size_t>(i)];
        EXPECT_EQ(f.store.ReadCard(i).values, l.fields);
        EXPECT_EQ(f.store.ReadListingName(i), l.fields[Name]);
        const std::string record = f.store.ReadListing(i);
        EXPECT_EQ(FieldsOf(record).values, l.fields);
        EXPECT_EQ(record.substr(380), std::string({static_cast<char>(l.marker), '\0'}));
    }
}

// The look-up by typed name through the index of the file, as the browser
// makes it.
TEST(ReferenceList, TypedNamesAreFoundThroughTheStoredIndex) {
    StoreOnFile f(Reference("reference.qln"));
    f.store.LoadLetterIndex(f.path);
    const struct {
        std::string typed;
        int32_t found;
    } cases[] = {
        {"A", 0},
        {"B", 1},
        {"BAKER", 1},
        {"BAKERS", -1},
        {"B\xC9", 3},
        {"CLARKSON-WORTHINGTON-SMYTHE & ASSOCIATES", 4},
        {"CLARKSON-WORTHINGTON-SMYTHE & ASSOCIATES L", -1},
        {"O'BRIEN, S", 5},
        {"ZED", 6},
        {"\xC5NG", 7},
        {"Y", -1},
        {"b", -1},
    };
    for (const auto& c : cases) {
        const uint8_t first = static_cast<uint8_t>(c.typed[0]);
        EXPECT_EQ(
            f.store.FindTypedName(c.typed, f.store.Index.first[first], f.store.Index.last[first]),
            c.found)
            << c.typed;
    }
}

// Each change gives the checked-in result byte for byte: the records in the
// order of the format's rules, the index of the new order, the piece after
// the last record kept at the end.
TEST(ReferenceList, ChangesWriteTheReferenceResults) {
    const auto& listings = ReferenceListings();
    struct Case {
        const char* what;
        std::function<int32_t(ListingStore&)> change;
        int32_t returned;
        const char* result;
        testsupport::IndexEntries index;
    } cases[] = {
        {"add an equal name",
         [](ListingStore& s) {
             return s.InsertListing(Plain({"BAKER", "", "555-0199", "", "", "", "", ""}, 1)).record;
         },
         1,
         "reference-added.qln",
         {{'A', 0, 0}, {'B', 1, 4}, {'C', 5, 5}, {'O', 6, 6}, {'Z', 7, 7}, {0xC5, 8, 8}}},
        {"delete",
         [](ListingStore& s) {
             SeenRecord seen;
             s.ReadListingName(3, &seen);
             return s.DeleteListing(3, &seen).record == 3 ? 0 : -1;
         },
         0,
         "reference-deleted.qln",
         {{'A', 0, 0}, {'B', 1, 2}, {'C', 3, 3}, {'O', 4, 4}, {'Z', 5, 5}, {0xC5, 6, 6}}},
        {"edit with a new name",
         [](ListingStore& s) {
             SeenRecord seen;
             s.ReadListing(0, &seen);
             return s
                 .ReplaceListing(
                     0, Plain({"YOUNG", "RESIDENCE", "555-0108", "", "", "", "", ""}, 2), &seen)
                 .record;
         },
         5,
         "reference-replaced.qln",
         {{'B', 0, 2}, {'C', 3, 3}, {'O', 4, 4}, {'Y', 5, 5}, {'Z', 6, 6}, {0xC5, 7, 7}}},
        {"edit in place",
         [&](ListingStore& s) {
             SeenRecord seen;
             s.ReadListing(5, &seen);
             auto fields = listings[5].fields;
             fields[Phone] = "555-0116";
             s.RewriteListing(5, Plain(fields, 2), &seen);
             return 0;
         },
         0,
         "reference-rewritten.qln",
         {{'A', 0, 0}, {'B', 1, 3}, {'C', 4, 4}, {'O', 5, 5}, {'Z', 6, 6}, {0xC5, 7, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreOnFile f(Reference("reference.qln"));
        EXPECT_EQ(c.change(f.store), c.returned);
        const std::string expected = Reference(c.result);
        EXPECT_EQ(f.Bytes(), expected);
        EXPECT_EQ(f.Bytes().substr(f.Bytes().size() - testsupport::ReferenceTail.size()),
                  testsupport::ReferenceTail);
        f.store.LoadLetterIndex(f.path);
        EXPECT_EQ(f.store.Index, Entries(c.index));
    }
}
