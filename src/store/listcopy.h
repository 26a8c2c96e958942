// Writing the new copy of a list file: the records in their new order (old
// stretches and new records), the old trailing piece, and last the head,
// carrying the letter index of the new order, learnt while the records pass
// through.
#pragma once

#include "platform/files.h"
#include "store/letterindexrule.h"
#include "store/listingstore.h"
#include "store/recordscanner.h"

#include <cstdint>
#include <string>

namespace store {

class ListCopy {
public:
    // Copies from the file the scanner reads.
    ListCopy(const platform::OpenFile& source, RecordScanner& scanner,
             platform::FileReplacement& out, ReadStats& stats);

    // Old records [from, to) become new records at, at + 1, ...; called in the
    // new order. Read in large blocks, so their first bytes are learnt on the way.
    void Records(int64_t from, int64_t to, int64_t at);
    // One stored (scrambled) record as new record at, in the same order.
    void NewRecord(const std::string& stored382, int64_t at);
    // The source's piece after its last whole record, then the head with the
    // index of the records in the order they were copied.
    void Finish(int64_t newCount);
    // The index the new copy carries (after Finish).
    const LetterIndex& Index() const { return index_; }

private:
    void Write(const char* records, int64_t n, int64_t at);

    const platform::OpenFile& source_;
    RecordScanner& scanner_;
    platform::FileReplacement& out_;
    ReadStats& stats_;
    LetterIndexRule rule_;
    LetterIndex index_;
};

} // namespace store
