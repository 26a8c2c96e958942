// Writing the new copy of a list file: the records in their new order (old
// stretches and new records), the old trailing piece, and last the head,
// carrying the letter index of the new order, learnt while the records pass
// through.
#pragma once

#include "platform/files.h"
#include "store/letterindexrule.h"
#include "store/listingstore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace store {

// Records per block of a large read: just under 1 MiB.
inline constexpr int64_t BlockRecords = (1 << 20) / RecordSize;

// A buffer that starts on a page boundary: the kernel copies into and out of
// it at full speed whatever the file offset.
class BlockBuffer {
public:
    char* Get(std::size_t n);

private:
    std::vector<char> storage_;
};

// First byte of a stored name, decoded.
inline uint8_t FirstNameByte(char stored) {
    return static_cast<uint8_t>(static_cast<uint8_t>(stored) ^ FieldMask(Name));
}

class ListCopy {
public:
    ListCopy(const platform::OpenFile& source, platform::FileReplacement& out, ReadStats& stats);

    // Old records [from, to) become new records at, at + 1, ...; called in the
    // new order. Read in large blocks, so their first bytes are learnt on the way.
    void Records(int64_t from, int64_t to, int64_t at);
    // One stored (scrambled) record as new record at, in the same order.
    void NewRecord(const std::string& stored382, int64_t at);
    // The source's piece after its last whole record, then the head with the
    // index of the records in the order they were copied.
    void Finish(int64_t newCount);

private:
    void Write(const char* records, int64_t n, int64_t at);

    const platform::OpenFile& source_;
    platform::FileReplacement& out_;
    ReadStats& stats_;
    LetterIndexRule rule_;
    BlockBuffer buffer_;
};

} // namespace store
