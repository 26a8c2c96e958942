#include "store/letterindexrule.h"
#include "store/listingstore.h"

#include <gtest/gtest.h>
using namespace store;

namespace {
std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Only the entries named; every other one is -1.
LetterIndex Entries(std::initializer_list<std::tuple<uint8_t, int32_t, int32_t>> entries) {
    LetterIndex index;
    for (const auto& [c, first, last] : entries) {
        index.first[c] = first;
        index.last[c] = last;
    }
    return index;
}
} // namespace

TEST(LetterIndexRule, RunsOfFirstBytes) {
    struct Case {
        std::string firstBytes;
        LetterIndex expected;
    } cases[] = {
        {"", LetterIndex()},
        {"AABC", Entries({{'A', 0, 1}, {'B', 2, 2}, {'C', 3, 3}})},
        {"aA1!", Entries({{'a', 0, 0}, {'A', 1, 1}, {'1', 2, 2}, {'!', 3, 3}})},
        // Leading spaces start no run, and the run after them closes none.
        {"  B", Entries({{'B', 2, 2}})},
        {"   ", Entries({{' ', -1, 2}})},
        {" A ", Entries({{'A', 1, 1}, {' ', 2, 2}})},
        // A byte that begins two runs keeps the later one.
        {"AABAA", Entries({{'A', 3, 4}, {'B', 2, 2}})},
        {"ABA", Entries({{'A', 2, 2}, {'B', 1, 1}})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildLetterIndex(Bytes(c.firstBytes)), c.expected) << '"' << c.firstBytes << '"';
}
