// The letter-index rule, fed the first bytes of the names in record order,
// and the runs of records a letter index describes.
#pragma once

#include "store/listformat.h"

#include <cstdint>
#include <optional>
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

// Records first .. last, whose names all begin with byte.
struct IndexRun {
    int64_t first = 0;
    int64_t last = 0;
    uint8_t byte = 0;
};

// The first bytes of the records of a list of count records that its letter
// index determines, as runs in record order up to the last record, when the
// index is what the rule gives for some list of that length. For an index
// that the rule gave for the list, the records hold exactly what the runs
// say: each run recorded is the last run of its byte, whole. The records
// before the first run are left out: the index records nothing of them, or
// only runs that later runs replaced. Nothing when the index cannot be the
// rule's for count records. That it is the rule's for this list is for the
// caller to check.
std::optional<std::vector<IndexRun>> RunsOfIndex(const LetterIndex& index, int64_t count);

} // namespace store
