#include "store/letterindexrule.h"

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

void BackwardRuns::Feed(uint8_t b) {
    if (runLength_ > 0 && b == run_) {
        ++runLength_;
        return;
    }
    if (runLength_ > 0)
        Add(pieces_, seen_, run_, runLength_);
    run_ = b;
    runLength_ = 1;
}

void BackwardRuns::Add(std::vector<Piece>& pieces, std::array<bool, 256>& seen, uint8_t b,
                       int64_t n) {
    if (!seen[b]) {
        // The first run of b met backwards is its last: kept whole.
        seen[b] = true;
        pieces.push_back({true, n, b, b, n});
        return;
    }
    // A run that a later one of its byte replaces: it joins the stretch
    // before the next kept run, whose first run it now is.
    if (!pieces.empty() && !pieces.back().kept) {
        pieces.back().length += n;
        pieces.back().firstByte = b;
        return;
    }
    pieces.push_back({false, n, b, b, n});
}

void BackwardRuns::FeedInto(LetterIndexRule& rule) const {
    std::vector<Piece> pieces = pieces_;
    std::array<bool, 256> seen = seen_;
    if (runLength_ > 0)
        Add(pieces, seen, run_, runLength_);
    for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) {
        if (p->kept) {
            rule.FeedRun(p->firstByte, p->length);
            continue;
        }
        // A stretch: its first byte for all but its last run, then that run,
        // so that the kept runs on either side start and end where they do.
        // Every byte fed here has a later run, which sets its entries anew.
        if (p->length > p->lastLength)
            rule.FeedRun(p->firstByte, p->length - p->lastLength);
        rule.FeedRun(p->lastByte, p->lastLength);
    }
}

} // namespace store
