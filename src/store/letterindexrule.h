// The letter-index rule, fed the first bytes of the names in record order,
// and the runs of records a letter index describes.
#pragma once

#include "store/listformat.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace store {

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

// The first bytes of a list of count records, as runs in record order that
// cover every record once, read from its letter index: possible when the
// index is what the rule gives for a list in which each byte begins the
// names of one run of records only (the leading records that begin with a
// space, which the index leaves out, among them). Nothing when the index
// cannot be that: the list must then be read. That the records hold what the
// runs say is for the caller to check.
std::optional<std::vector<IndexRun>> RunsOfIndex(const LetterIndex& index, int64_t count);

} // namespace store
