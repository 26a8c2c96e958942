#include "store/letterindexrule.h"

#include <algorithm>

namespace store {

void LetterIndexRule::Feed(uint8_t b) {
    if (b != prev_) {
        index_.first[b] = static_cast<int32_t>(count_);
        if (open_)
            index_.last[prev_] = static_cast<int32_t>(count_ - 1);
        prev_ = b;
        open_ = true;
    }
    ++count_;
}

void LetterIndexRule::FeedRun(uint8_t b, int64_t n) {
    // Only the first record of a run can change the index.
    Feed(b);
    count_ += n - 1;
}

LetterIndex LetterIndexRule::Finish() const {
    LetterIndex out = index_;
    // The last record closes its run, even one of leading spaces.
    if (count_ > 0)
        out.last[prev_] = static_cast<int32_t>(count_ - 1);
    return out;
}

LetterIndex BuildLetterIndex(const std::vector<uint8_t>& firstBytes) {
    LetterIndexRule rule;
    for (uint8_t b : firstBytes)
        rule.Feed(b);
    return rule.Finish();
}

std::optional<std::vector<IndexRun>> RunsOfIndex(const LetterIndex& index, int64_t count) {
    constexpr uint8_t space = ' ';
    std::vector<IndexRun> runs;
    bool onlySpaces = false;
    for (int c = 0; c < 256; ++c) {
        const int32_t first = index.first[static_cast<std::size_t>(c)];
        const int32_t last = index.last[static_cast<std::size_t>(c)];
        if (first == -1 && last == -1)
            continue;
        // Every name begins with a space: the rule closes that run alone.
        if (c == space && first == -1 && last == count - 1) {
            onlySpaces = true;
            continue;
        }
        if (first < 0 || last < first || last >= count)
            return std::nullopt;
        runs.push_back({first, last, static_cast<uint8_t>(c)});
    }
    if (onlySpaces) {
        if (!runs.empty() || count <= 0)
            return std::nullopt;
        return std::vector<IndexRun>{{0, count - 1, space}};
    }
    if (runs.empty())
        return count == 0 ? std::optional<std::vector<IndexRun>>(runs) : std::nullopt;
    std::sort(runs.begin(), runs.end(),
              [](const IndexRun& a, const IndexRun& b) { return a.first < b.first; });
    // The runs follow each other up to the last record. The first never
    // begins with a space: the rule starts none at record 0 or right after
    // the leading spaces, and a later one closes the run before it.
    if (runs.front().byte == space || runs.back().last != count - 1)
        return std::nullopt;
    for (std::size_t k = 1; k < runs.size(); ++k)
        if (runs[k].first != runs[k - 1].last + 1)
            return std::nullopt;
    return runs;
}

} // namespace store
