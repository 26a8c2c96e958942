#include "store/letterindexrule.h"

#include "store/listingstore.h"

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
    bool onlyLast = false;
    for (int c = 0; c < 256; ++c) {
        const int32_t first = index.first[static_cast<std::size_t>(c)];
        const int32_t last = index.last[static_cast<std::size_t>(c)];
        if (first == -1 && last == -1)
            continue;
        // Every name begins with a space: the rule closes that run alone.
        if (c == space && first == -1 && last == count - 1) {
            onlyLast = true;
            continue;
        }
        if (first < 0 || last < first || last >= count)
            return std::nullopt;
        runs.push_back({first, last, static_cast<uint8_t>(c)});
    }
    if (onlyLast) {
        if (!runs.empty() || count <= 0)
            return std::nullopt;
        return std::vector<IndexRun>{{0, count - 1, space}};
    }
    if (count == 0)
        return runs.empty() ? std::optional<std::vector<IndexRun>>(runs) : std::nullopt;
    std::sort(runs.begin(), runs.end(),
              [](const IndexRun& a, const IndexRun& b) { return a.first < b.first; });
    // A run that starts at record 0 or after leading spaces never begins
    // with a space: the rule starts no run there.
    if (runs.empty() || runs.front().byte == space || runs.back().last != count - 1)
        return std::nullopt;
    for (std::size_t k = 1; k < runs.size(); ++k)
        if (runs[k].first != runs[k - 1].last + 1)
            return std::nullopt;
    if (runs.front().first > 0)
        runs.insert(runs.begin(), IndexRun{0, runs.front().first - 1, space});
    return runs;
}

} // namespace store
