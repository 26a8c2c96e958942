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

} // namespace store
