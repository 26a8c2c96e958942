/*
 * Works out where the names of each first byte start and end, either by feeding bytes in record
 * order or by joining stretches that were summed up apart. A LetterRuns counts positions from its
 * own first record, and Join shifts those of the later stretch by the length of the earlier one. A
 * later run of a byte overwrites both its entries, so the latest run decides.
 */
#include "store/letterruns.h"

#include "store/listingstore.h"

namespace store {

void LetterIndexRule::Feed(uint8_t b) {
    if (b != prev_) {
        index_.first[b] = static_cast<int32_t>(count_);
        // Until a run is open, prev_ is only the starting space, so leading spaces get no end
        // here.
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

LetterRuns::LetterRuns() {
    start_.fill(-1);
    end_.fill(-1);
}

void LetterRuns::Append(uint8_t b) {
    if (length_ == 0) {
        firstByte_ = lastByte_ = b;
        firstRunEnd_ = lastRunStart_ = 0;
        start_[b] = end_[b] = 0;
    } else if (b == lastByte_) {
        end_[b] = length_;
        // The first run grows only while it is also the last: in A B B the third record leaves
        // firstRunEnd_ at 0.
        if (firstRunEnd_ == length_ - 1)
            firstRunEnd_ = length_;
    } else {
        lastByte_ = b;
        lastRunStart_ = length_;
        start_[b] = end_[b] = length_;
    }
    ++length_;
}

void LetterRuns::Join(const LetterRuns& next) {
    if (next.length_ == 0)
        return;
    if (length_ == 0) {
        *this = next;
        return;
    }
    const int64_t off = length_;
    // AAB joined with BBA merges at B: B gets 2..4 (lastRunStart_ 2, and 3 + 1) and A gets 5..5.
    const bool merge = lastByte_ == next.firstByte_;
    for (std::size_t c = 0; c < 256; ++c) {
        if (next.start_[c] < 0)
            continue;
        start_[c] = off + next.start_[c];
        end_[c] = off + next.end_[c];
        // The first run of next continues this stretch's last run.
        if (merge && c == next.firstByte_ && next.start_[c] == 0)
            start_[c] = lastRunStart_;
    }
    if (merge && firstRunEnd_ == length_ - 1)
        firstRunEnd_ = off + next.firstRunEnd_;
    // If next is a single run that merges, the joined last run still starts in this stretch.
    if (!(merge && next.lastRunStart_ == 0))
        lastRunStart_ = off + next.lastRunStart_;
    lastByte_ = next.lastByte_;
    length_ += next.length_;
}

void LetterRuns::JoinFront(const LetterRuns& before) {
    LetterRuns whole = before;
    whole.Join(*this);
    *this = whole;
}

LetterIndex LetterRuns::ToIndex() const {
    LetterIndex out;
    for (std::size_t c = 0; c < 256; ++c) {
        if (start_[c] >= 0) {
            out.first[c] = static_cast<int32_t>(start_[c]);
            out.last[c] = static_cast<int32_t>(end_[c]);
        }
    }
    // Leading names that begin with a space start no run; only when they are
    // all the list does the last record close theirs.
    if (length_ > 0 && firstByte_ == ' ' && start_[' '] == 0) {
        // A later run of spaces starts above 0 and keeps its entries.
        out.first[' '] = -1;
        out.last[' '] = firstRunEnd_ == length_ - 1 ? static_cast<int32_t>(length_ - 1) : -1;
    }
    return out;
}

} // namespace store
