// Writing the new copy of a list file: the old head, the records in their new
// order (old stretches and new records), the old trailing piece, and the
// letter index of the new order, learnt while the records pass through.
#pragma once

#include "platform/files.h"
#include "store/letterruns.h"
#include "store/listingstore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace store {

// Records per block of a large read: just under 1 MiB.
inline constexpr int64_t BlockRecords = (1 << 20) / RecordSize;

class ListCopy {
public:
    ListCopy(const platform::OpenFile& source, platform::FileReplacement& out, ReadStats& stats);

    // The 2066 head bytes of the source; the index in them is replaced by Finish().
    void Head();
    // Old records [from, to), read in large blocks so that their first bytes
    // are learnt on the way.
    void Records(int64_t from, int64_t to);
    // Old records [from, to) whose first bytes are already known; the kernel
    // copies them. Their runs are given once for the whole known stretch.
    void KnownRecords(int64_t from, int64_t to);
    void KnownRuns(const LetterRuns& runs);
    // One stored (scrambled) record.
    void NewRecord(const std::string& stored382);
    // Copies the source from byte offset tailFrom to its end, then writes the
    // index of the records written.
    void Finish(uint64_t tailFrom);

private:
    const platform::OpenFile& source_;
    platform::FileReplacement& out_;
    ReadStats& stats_;
    LetterRuns runs_;
    std::vector<char> buffer_;
};

// First byte of a stored name, decoded.
inline uint8_t FirstNameByte(char stored) {
    return static_cast<uint8_t>(static_cast<uint8_t>(stored) ^ FieldMask(Name));
}

} // namespace store
