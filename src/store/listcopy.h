// Writing the new copy of a list file: the records in their new order (old
// stretches and new records), the old trailing piece, and last the head,
// carrying the letter index of the new order.
//
// Old records that keep their offsets (those before an insertion or a
// deletion, and those a renaming edit does not pass) are not written: their
// whole blocks go through the kernel, which shares them with the old file on
// a file system that can and copies them inside the kernel where it cannot.
// They are read only for the first bytes of their names, which the new index
// is built from: the old index is never taken on trust. Only the records that
// move, the edges of the blocks and the head are written. Tests choose another
// way (platform/filehooks.h: SetKeptRecords).
#pragma once

#include "platform/files.h"
#include "store/letterindexrule.h"
#include "store/readstats.h"
#include "store/recordscanner.h"

#include <cstdint>
#include <string>
#include <vector>

namespace store {

class ListCopy {
public:
    // Copies from the file the scanner reads.
    ListCopy(const platform::OpenFile& source, RecordScanner& scanner,
             platform::FileReplacement& out, ReadStats& stats);

    // Old records [from, to) become new records at, at + 1, ...; called in the
    // new order.
    void Records(int64_t from, int64_t to, int64_t at);
    // One stored (scrambled) record as new record at, in the same order.
    void NewRecord(const std::string& stored382, int64_t at);
    // Old records [from, to), whole in the block a backward pass read,
    // become new records from + shift, ...; called from the end of the list
    // towards its start, before the calls above, for the records that end
    // the new copy.
    void MovedBack(const RecordBlock& block, int64_t from, int64_t to, int64_t shift);
    // The source's piece after its last whole record, then the head with the
    // index of the records in the order they were copied.
    void Finish(int64_t newCount);
    // The index the new copy carries (after Finish).
    const LetterIndex& Index() const { return index_; }

private:
    void Pass(int64_t from, int64_t to, int64_t at);
    bool Keep(int64_t from, int64_t to);
    void CopyBytes(uint64_t begin, uint64_t end);
    void LearnKept(int64_t from, int64_t to);
    const std::string& Head();
    void Write(const char* records, int64_t n, int64_t at);

    const platform::OpenFile& source_;
    RecordScanner& scanner_;
    platform::FileReplacement& out_;
    ReadStats& stats_;
    LetterIndexRule rule_;
    BackwardRuns movedBack_;
    LetterIndex index_;
    std::string head_;
    std::vector<char> edge_;
};

// Writes bytes [0, end) of source at their own offsets into out, whole
// blocks through the kernel as ListCopy takes the records it keeps (the head
// included; the caller writes it anew). Counts what it reads into stats.
void CopyKeepingOffsets(const platform::OpenFile& source, platform::FileReplacement& out,
                        uint64_t end, ReadStats& stats);

} // namespace store
