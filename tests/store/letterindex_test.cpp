#include "store/letterindexrule.h"
#include "store/listingstore.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Every list of up to seven records over a space and two letters: where the
// index can be read back into runs, each run is exactly what the records
// hold, and a list whose every byte begins one run alone is always read back
// (its leading spaces aside).
TEST(RunsOfIndex, GiveBackWhatTheRecordsHoldWhereTheIndexTells) {
    const std::string alphabet = " AB";
    int readBack = 0;
    for (int n = 0; n <= 7; ++n) {
        int total = 1;
        for (int k = 0; k < n; ++k)
            total *= 3;
        for (int code = 0; code < total; ++code) {
            std::string seq;
            for (int k = 0, c = code; k < n; ++k, c /= 3)
                seq += alphabet[static_cast<std::size_t>(c % 3)];
            const auto runs = RunsOfIndex(BuildLetterIndex(Bytes(seq)), n);
            // Grouped: after the leading spaces, no byte begins two runs.
            const std::size_t lead = std::min(seq.find_first_not_of(' '), seq.size());
            std::string starts;
            for (std::size_t k = lead; k < seq.size(); ++k)
                if (k == lead || seq[k] != seq[k - 1])
                    starts += seq[k];
            std::string sorted = starts;
            std::sort(sorted.begin(), sorted.end());
            const bool grouped = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
            if (grouped) {
                EXPECT_TRUE(runs.has_value()) << '"' << seq << '"';
            }
            if (!runs)
                continue;
            ++readBack;
            int64_t next = runs->empty() ? n : runs->front().first;
            for (const IndexRun& run : *runs) {
                ASSERT_EQ(run.first, next) << '"' << seq << '"';
                for (int64_t k = run.first; k <= run.last; ++k)
                    EXPECT_EQ(static_cast<uint8_t>(seq[static_cast<std::size_t>(k)]), run.byte)
                        << '"' << seq << "\" record " << k;
                next = run.last + 1;
            }
            EXPECT_EQ(next, n) << '"' << seq << '"';
        }
    }
    EXPECT_GT(readBack, 1000);
}

TEST(RunsOfIndex, RefuseWhatTheRuleNeverGives) {
    struct Case {
        const char* what;
        LetterIndex index;
        int64_t count;
    } cases[] = {
        {"no runs for records", LetterIndex(), 3},
        {"a run past the records", Entries({{'A', 0, 3}}), 3},
        {"a run short of the last record", Entries({{'A', 0, 1}}), 3},
        {"a gap between runs", Entries({{'A', 0, 0}, {'B', 2, 2}}), 3},
        {"runs overlapping", Entries({{'A', 0, 1}, {'B', 1, 2}}), 3},
        {"a run ending before it starts", Entries({{'A', 2, 1}}), 3},
        {"a run with no end", Entries({{'A', 0, -1}}), 3},
        {"a run of spaces first", Entries({{' ', 1, 2}}), 3},
        {"all spaces beside a run", Entries({{' ', -1, 2}, {'A', 0, 2}}), 3},
        {"runs in an empty list", Entries({{'A', 0, 0}}), 0},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(RunsOfIndex(c.index, c.count).has_value()) << c.what;
    EXPECT_EQ(RunsOfIndex(Entries({{' ', -1, 2}}), 3)->size(), 1u);
    EXPECT_TRUE(RunsOfIndex(LetterIndex(), 0)->empty());
}
