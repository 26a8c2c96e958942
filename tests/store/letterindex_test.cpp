#include "store/letterruns.h"
#include "store/listingstore.h"

#include <gtest/gtest.h>

#include <random>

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

// Stretches joined in any order give the index of the whole sequence: this is
// how a new copy of a list learns its index from the pieces it copies.
TEST(LetterRuns, JoinedStretchesGiveTheRuleOfTheWhole) {
    std::mt19937 rng(7);
    const std::string alphabet = "  AAB";
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> seq(rng() % 12);
        for (auto& b : seq)
            b = static_cast<uint8_t>(alphabet[rng() % alphabet.size()]);
        // Cut into up to three stretches, joined back to front and front to back.
        std::size_t cut1 = seq.empty() ? 0 : rng() % (seq.size() + 1);
        std::size_t cut2 = cut1 + (seq.size() == cut1 ? 0 : rng() % (seq.size() - cut1 + 1));
        LetterRuns parts[3];
        for (std::size_t k = 0; k < seq.size(); ++k)
            parts[k < cut1 ? 0 : (k < cut2 ? 1 : 2)].Append(seq[k]);
        LetterRuns forward = parts[0];
        forward.Join(parts[1]);
        forward.Join(parts[2]);
        LetterRuns backward = parts[2];
        backward.JoinFront(parts[1]);
        backward.JoinFront(parts[0]);
        const LetterIndex expected = BuildLetterIndex(seq);
        ASSERT_EQ(forward.ToIndex(), expected)
            << std::string(seq.begin(), seq.end()) << " " << cut1 << " " << cut2;
        ASSERT_EQ(backward.ToIndex(), expected)
            << std::string(seq.begin(), seq.end()) << " " << cut1 << " " << cut2;
        ASSERT_EQ(forward.Length(), static_cast<int64_t>(seq.size()));
    }
}
