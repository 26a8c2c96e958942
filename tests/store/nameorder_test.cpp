// The order check against the insertion rule: every list that insertions
// build passes it, whatever bytes its names hold, and real disorder fails.
#include "store/nameorder.h"

#include "shared/strings.h"
#include "store/listcheck.h"
#include "storefixture.h"

#include <gtest/gtest.h>

#include <random>

using namespace store;
using storetest::Plain;
using storetest::StoreOnFile;

namespace {

// Names over bytes that the insertion treats apart: spaces inside and in
// front, a control byte, letters.
std::string RandomName(std::mt19937& rng) {
    static const std::string bytes = std::string("  AB\x01Z", 6);
    std::string s;
    for (std::size_t len = 1 + rng() % 5; len > 0; --len)
        s += bytes[rng() % bytes.size()];
    return s;
}

bool OrderProblem(const std::string& path) {
    for (const auto& p : CheckList(path))
        if (p.rfind("Record ", 0) == 0)
            return true;
    return false;
}

std::string Padded(const std::string& s) {
    return shared::PadOrCut(s, 40);
}

} // namespace

TEST(NameOrder, ListsBuiltByInsertionsPassTheCheck) {
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        StoreOnFile f(std::vector<std::string>{});
        for (int k = 0; k < 25; ++k) {
            const std::string name = RandomName(rng);
            if (shared::IsTrimmedEmpty(name))
                continue;
            f.store.InsertListing(Plain(name));
            ++f.state.ListingCount;
            ASSERT_FALSE(OrderProblem(f.path)) << "round " << round << " after " << name;
        }
    }
}

TEST(NameOrder, NeighboursAsInsertionsMakeThem) {
    struct Case {
        std::string a, b;
        bool mayFollow;
    } cases[] = {
        {"ADAMS", "BAKER", true},
        {"BAKER", "ADAMS", false},
        {"SMITH", "SMITH", true},
        {"SMITH", "SMITHS", true},
        {"SMITHS", "SMITH", false},
        // Added after "AB  Z": the insertion compared "AB\x01C" with "AB".
        {"AB  Z",
         std::string("AB\x01"
                     "C",
                     4),
         true},
        // A stored name that begins with spaces is compared by its first
        // bytes, spaces included, then trimmed.
        {"  BOB", "BOA", true},
        {"BOA", "  BOB", true},
        {"  BOB", "ALAN", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MayFollow(Padded(c.a).data(), Padded(c.b).data()), c.mayFollow)
            << c.a << " | " << c.b;
}
