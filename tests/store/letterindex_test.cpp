#include "store/letterindexrule.h"
#include "store/listingstore.h"

#include <gtest/gtest.h>

#include <string>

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

// Every list of up to eight records over a space and three letters, split at
// every record: the head fed to the rule in order and the rest fed backwards,
// as a pass from the end meets them, give the index of the whole list.
TEST(BackwardRuns, GiveTheIndexOfTheRecordsTheyMet) {
    const std::string alphabet = " ABC";
    for (int n = 0; n <= 8; ++n) {
        int total = 1;
        for (int k = 0; k < n; ++k)
            total *= 4;
        for (int code = 0; code < total; ++code) {
            std::string seq;
            for (int k = 0, c = code; k < n; ++k, c /= 4)
                seq += alphabet[static_cast<std::size_t>(c % 4)];
            const LetterIndex whole = BuildLetterIndex(Bytes(seq));
            for (std::size_t head = 0; head <= seq.size(); ++head) {
                LetterIndexRule rule;
                for (std::size_t k = 0; k < head; ++k)
                    rule.Feed(static_cast<uint8_t>(seq[k]));
                BackwardRuns tail;
                for (std::size_t k = seq.size(); k > head; --k)
                    tail.Feed(static_cast<uint8_t>(seq[k - 1]));
                tail.FeedInto(rule);
                ASSERT_EQ(rule.Finish(), whole) << '"' << seq << "\" split at " << head;
            }
        }
    }
}
