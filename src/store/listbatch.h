// A batch of removals and insertions applied to a list in one replacement,
// for a caller that gathered them while it did not hold the list (a sync
// with a contacts server): the removals are found again under the writer
// lock by their whole stored records, wherever the records are by then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace store {

struct ListBatch {
    // Stored (scrambled) 382-byte records to remove: one record of the file
    // for each, the first that holds exactly those bytes.
    std::vector<std::string> removals;
    // Stored 382-byte records to insert, each at its sorted place before the
    // records of an equal name, as an insertion places it; new records of an
    // equal name in the reverse of their order here, as one by one.
    std::vector<std::string> insertions;
};

struct ListBatchOutcome {
    int64_t removed = 0;
    int64_t inserted = 0;
    // The removals (their places in ListBatch::removals) that the file no
    // longer held: another program removed or changed them meanwhile.
    std::vector<std::size_t> notFound;
    // The records of the list once the batch is in place.
    int64_t count = 0;
};

// Applies the batch through one replacement of the list file under its
// writer lock; the new copy carries its letter index. A batch that finds
// nothing to do leaves the file as it is. Refuses (shared::Error of kind
// Corrupt) a list out of name order, or with a name that begins with a space,
// which a merge in name order cannot follow; the file is then as it was.
ListBatchOutcome ApplyListBatch(const std::string& file, const ListBatch& batch);

} // namespace store
