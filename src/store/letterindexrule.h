// The letter-index rule, fed the first bytes of the names in record order.
#pragma once

#include "store/listformat.h"

#include <array>
#include <cstdint>
#include <vector>

namespace store {

// The letter-index rule over the first bytes of the names, in record order.
LetterIndex BuildLetterIndex(const std::vector<uint8_t>& firstBytes);

// The rule over first bytes fed in record order. Names that begin with a
// space before the first other byte start no run.
class LetterIndexRule {
public:
    void Feed(uint8_t b);
    // n records (at least one) that all begin with b.
    void FeedRun(uint8_t b, int64_t n);
    LetterIndex Finish() const;

private:
    LetterIndex index_;
    int64_t count_ = 0;
    uint8_t prev_ = ' ';
    bool open_ = false;
};

// The first bytes of a stretch of records fed from its last record to its
// first, as a pass backwards meets them. Only the last run of each byte
// decides the index, so the stretch is kept as those runs and the stretches
// between them (of bytes whose later runs replace them): a few hundred
// pieces at most, however long the stretch. Fed to a rule in record order,
// they give the index that its records give.
class BackwardRuns {
public:
    void Feed(uint8_t b);
    void FeedInto(LetterIndexRule& rule) const;
    bool Empty() const { return runLength_ == 0; }

private:
    struct Piece {
        // A run kept whole: byte, length. A stretch between kept runs: its
        // length, the byte of its first run, and its last run.
        bool kept;
        int64_t length;
        uint8_t firstByte;
        uint8_t lastByte;
        int64_t lastLength;
    };
    static void Add(std::vector<Piece>& pieces, std::array<bool, 256>& seen, uint8_t b, int64_t n);

    // Backwards: the last piece is the earliest in record order.
    std::vector<Piece> pieces_;
    std::array<bool, 256> seen_{};
    uint8_t run_ = 0;
    int64_t runLength_ = 0;
};

} // namespace store
