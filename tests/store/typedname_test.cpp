// The look-up of a typed name: a run in name order is searched by halves and
// gives the record that reading the run from its start gives; a run that is
// not in order is read from its start.
#include "store/listingstore.h"

#include "shared/strings.h"
#include "storefixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

using namespace store;
using storetest::Plain;
using storetest::StoreOnFile;
using testsupport::ListImage;
using Names = std::vector<std::string>;

namespace {

// The look-up as the browser's rule has it: the first record from start to
// end whose first L name bytes, trimmed, equal the typed text.
int32_t ScanModel(const Names& names, const std::string& typed, int32_t start, int32_t end) {
    for (int32_t a = std::max(start, 0); a <= end && a < static_cast<int32_t>(names.size()); ++a)
        if (shared::Trimmed((names[static_cast<std::size_t>(a)] + std::string(40, ' '))
                                .substr(0, typed.size())) == typed)
            return a;
    return -1;
}

// Every leading part of every name (and a few texts no name begins with),
// looked up from the start of its letter's run and from a few later records:
// the store gives the scan's record.
void ExpectTheScansRecords(StoreOnFile& f, std::mt19937& rng) {
    const Names names = [&] {
        Names out;
        for (int64_t i = 0; i < f.state.ListingCount; ++i)
            out.push_back(f.store.ReadListingName(static_cast<int32_t>(i)));
        return out;
    }();
    // The names as stored, untrimmed, for the model.
    Names stored;
    const std::string bytes = f.Bytes();
    for (int64_t i = 0; i < f.state.ListingCount; ++i)
        stored.push_back(
            UnmaskLeading(bytes.substr(static_cast<std::size_t>(RecordOffset(i)), 40), Name));
    f.store.LoadLetterIndex(f.path);
    std::set<std::string> texts = {"B", "BZZ", "A B", "AAAAAAA"};
    for (const std::string& n : names)
        for (std::size_t k = 1; k <= n.size(); ++k)
            texts.insert(n.substr(0, k));
    for (const std::string& typed : texts) {
        const auto c = static_cast<unsigned char>(typed[0]);
        const int32_t first = f.store.Index.first[c], last = f.store.Index.last[c];
        std::vector<std::pair<int32_t, int32_t>> ranges = {{first, last},
                                                           {0, f.state.ListingCount - 1}};
        for (int k = 0; k < 3 && f.state.ListingCount > 0; ++k)
            ranges.push_back({static_cast<int32_t>(rng() % f.state.ListingCount), last});
        for (const auto& [start, end] : ranges)
            ASSERT_EQ(f.store.FindTypedName(typed, start, end),
                      ScanModel(stored, typed, start, end))
                << '"' << typed << "\" from " << start << " to " << end;
    }
}

} // namespace

// Lists made by insertions of names over a small alphabet (runs, equal
// names, spaces inside and names that begin with one), so that leading parts
// of every length tie and differ.
TEST(TypedName, ListsThisSystemWritesGiveTheScansRecord) {
    std::mt19937 rng(23);
    for (const char* alphabet : {"AB", "AB C", "ABC  "}) {
        for (int list = 0; list < 4; ++list) {
            StoreOnFile f(store::BlankFileImage());
            const std::string letters = alphabet;
            for (int k = 0; k < 120; ++k) {
                std::string name(1, "AB"[rng() % 2]);
                for (std::size_t len = rng() % 6; len > 0; --len)
                    name += letters[rng() % letters.size()];
                // Now and then a name that begins with a space.
                if (letters.size() > 4 && rng() % 30 == 0)
                    name = " " + name;
                f.store.InsertListing(Plain(name));
                ++f.state.ListingCount;
            }
            SCOPED_TRACE(std::string(alphabet) + ", list " + std::to_string(list));
            ExpectTheScansRecords(f, rng);
        }
    }
}

// Runs that are not in name order: names that begin with spaces inside a
// run the index claims whole, an index that claims several letters' records
// for one, names out of order, a control byte inside a name. Each look-up
// gives the scan's record.
TEST(TypedName, RunsNotInOrderGiveTheScansRecord) {
    auto withIndex = [](std::string image, const LetterIndex& index) {
        image.replace(static_cast<std::size_t>(IndexOffset), static_cast<std::size_t>(IndexSize),
                      EncodeLetterIndex(index));
        return image;
    };
    // One run of B over every record, whatever they begin with.
    LetterIndex allB;
    Names spaced;
    for (int k = 0; k < 200; ++k)
        spaced.push_back((k % 37 == 5 ? "  B" : "B") + std::to_string(1000 + k));
    Names shuffled = spaced;
    for (std::string& n : shuffled)
        n = std::string(shared::Trimmed(n));
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    Names control = shuffled;
    std::sort(control.begin(), control.end());
    for (std::size_t k = 3; k < control.size(); k += 17)
        control[k].insert(2, "\x01");
    allB.first['B'] = 0;
    allB.last['B'] = 199;
    struct Case {
        const char* what;
        std::string image;
    } cases[] = {
        {"leading spaces, the index of the records", ListImage(spaced)},
        {"leading spaces inside a run", withIndex(ListImage(spaced), allB)},
        {"leading spaces at the start", ListImage({" BA", "  BB", "BA", "BAB", "BB", "BC"})},
        {"a control byte inside names", withIndex(ListImage(control), allB)},
    };
    std::mt19937 rng(29);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreOnFile f(c.image);
        ExpectTheScansRecords(f, rng);
    }
}

// A prefix deep in the run of its letter, in a list of 100,000 names, is
// found in about log2(100,000) = 17 reads of its length.
TEST(TypedName, ADeepPrefixReadsALogarithmOfTheRun) {
    Names names;
    for (int k = 0; k < 100000; ++k)
        names.push_back(std::string(1, static_cast<char>('A' + k * 4 / 100000)) +
                        std::to_string(1000000 + k));
    StoreOnFile f(ListImage(names));
    f.store.LoadLetterIndex(f.path);
    struct Lookup {
        std::string typed;
        int32_t found;
    } lookups[] = {
        {names[99000].substr(0, 6), 99000 / 10 * 10}, // the first of ten
        {names[73457], 73457},
        {names[25000], 25000}, // the first of its run
        {"B2", -1},            // between two names
        {"D9", -1},            // after the last
    };
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(l.typed);
        const auto c = static_cast<unsigned char>(l.typed[0]);
        const ReadStats before = f.store.Stats();
        EXPECT_EQ(f.store.FindTypedName(l.typed, f.store.Index.first[c], f.store.Index.last[c]),
                  l.found);
        const int64_t reads =
            (f.store.Stats().bytes - before.bytes) / static_cast<int64_t>(l.typed.size());
        EXPECT_LE(reads, 18);
    }
}
