// The letter-index rule, fed the first bytes of the names in record order.
#pragma once

#include "store/listformat.h"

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
    LetterIndex Finish() const;

private:
    LetterIndex index_;
    int64_t count_ = 0;
    uint8_t prev_ = ' ';
    bool open_ = false;
};

} // namespace store
