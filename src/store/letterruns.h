// The letter-index rule in two forms: read forward over the first bytes of
// the names in record order, and as joinable stretches, so that the index of
// a new copy can be put together from pieces learnt in any order.
#pragma once

#include "store/listformat.h"

#include <array>
#include <cstdint>

namespace store {

// The rule over first bytes fed in record order. Names that begin with a
// space before the first other byte start no run.
class LetterIndexRule {
public:
    void Feed(uint8_t b);
    LetterIndex Finish() const;

private:
    LetterIndex index_;
    int64_t count_ = 0;
    uint8_t prev_ = ' ';
    bool open_ = false;
};

// A stretch of consecutive records, reduced to what the rule needs: its first
// and last run and the latest run of every byte. Joining two stretches gives
// the stretch of both, so ToIndex() of the whole equals LetterIndexRule over
// the same bytes.
class LetterRuns {
public:
    LetterRuns();
    void Append(uint8_t b);
    // This stretch followed by next.
    void Join(const LetterRuns& next);
    // before followed by this stretch.
    void JoinFront(const LetterRuns& before);
    int64_t Length() const { return length_; }
    LetterIndex ToIndex() const;

private:
    int64_t length_ = 0;
    uint8_t firstByte_ = 0;
    uint8_t lastByte_ = 0;
    int64_t firstRunEnd_ = -1;
    int64_t lastRunStart_ = -1;
    std::array<int64_t, 256> start_;
    std::array<int64_t, 256> end_;
};

} // namespace store
