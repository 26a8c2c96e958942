/*
 * Both directions run through one loop, Pass, which checks the range, fills a reused buffer with
 * one read per block and hands that block to the visitor. Blocks carry stored bytes; DecodeFields
 * turns them into plain text one record at a time. The next block overwrites the buffer, so a
 * visitor must copy what it keeps.
 */
#include "store/recordscanner.h"

#include "shared/strings.h"

#include <algorithm>
#include <cstdint>

namespace store {

char* BlockBuffer::Get(std::size_t n) {
    constexpr std::size_t page = 4096;
    // The extra page leaves room to move the start up to a boundary: an address 100 bytes past one
    // moves on by 3996. Growing the storage invalidates pointers handed out earlier.
    if (storage_.size() < n + page)
        storage_.assign(n + page, '\0');
    auto address = reinterpret_cast<std::uintptr_t>(storage_.data());
    return storage_.data() + (page - address % page) % page;
}

RecordScanner::RecordScanner(const platform::OpenFile& file, ReadStats& stats)
    : file_(file), stats_(stats) {}

int64_t RecordScanner::Count() const {
    return RecordCount(static_cast<int64_t>(file_.Size()));
}

bool RecordScanner::Forward(int64_t from, int64_t to, std::size_t prefix, const BlockVisit& visit) {
    return Pass(from, to, prefix, false, visit);
}

bool RecordScanner::Backward(int64_t from, int64_t to, std::size_t prefix,
                             const BlockVisit& visit) {
    return Pass(from, to, prefix, true, visit);
}

bool RecordScanner::Pass(int64_t from, int64_t to, std::size_t prefix, bool backward,
                         const BlockVisit& visit) {
    if (from < 0 || from > to)
        throw platform::FileError(shared::ErrorKind::InvalidInput,
                                  "Record " + std::to_string(from) +
                                      " lies outside the list file \"" + file_.Path() + "\"");
    // An empty range succeeds before the file's size is looked at, even when it lies past the end.
    if (from == to)
        return true;
    if (to > Count())
        throw platform::FileError(shared::ErrorKind::Changed,
                                  "The list file \"" + file_.Path() +
                                      "\" holds fewer records than the list counts");
    prefix = std::min<std::size_t>(prefix, static_cast<std::size_t>(RecordSize));
    char* buffer = buffer_.Get(static_cast<std::size_t>(BlockRecords * RecordSize));
    RecordBlock block;
    block.bytes = buffer;
    // Backwards over records 0 to 9 the blocks are 9, then 7-8, 3-6 and 0-2.
    int64_t size = backward ? 1 : BlockRecords;
    int64_t lo = from, hi = to;
    while (lo < hi) {
        const int64_t n = std::min(size, hi - lo);
        block.first = backward ? hi - n : lo;
        block.count = n;
        // Records before the last are read whole to keep the stride: three records with a prefix
        // of 40 take 2 * 382 + 40 = 804 bytes.
        const std::size_t span = static_cast<std::size_t>((n - 1) * RecordSize) + prefix;
        if (span > 0)
            file_.ReadAt(static_cast<uint64_t>(RecordOffset(block.first)), buffer, span);
        stats_.bytes += static_cast<int64_t>(span);
        if (!visit(block))
            return false;
        if (backward) {
            hi -= n;
            size = std::min(size * 2, BlockRecords);
        } else {
            lo += n;
        }
    }
    return true;
}

std::size_t RecordScanner::FieldsPrefix(FieldSet chosen) {
    std::size_t end = 0;
    for (int f = 0; f < FieldCount; ++f)
        if (chosen & FieldBit(static_cast<Field>(f)))
            end = static_cast<std::size_t>(Fields[f].offset + Fields[f].width);
    return end;
}

void RecordScanner::DecodeFields(const char* stored, FieldSet chosen, char* plain,
                                 RecordFields& fields) {
    for (int f = 0; f < FieldCount; ++f) {
        if (!(chosen & FieldBit(static_cast<Field>(f)))) {
            fields.text[static_cast<std::size_t>(f)] = std::string_view();
            continue;
        }
        const FieldLayout& l = Fields[static_cast<std::size_t>(f)];
        const uint8_t mask = FieldMask(static_cast<Field>(f));
        // Each byte keeps its offset in plain, and the trimmed view points there, so decoding the
        // next record changes what it shows.
        for (int k = l.offset; k < l.offset + l.width; ++k)
            plain[k] = static_cast<char>(static_cast<uint8_t>(stored[k]) ^ mask);
        fields.text[static_cast<std::size_t>(f)] =
            shared::Trimmed(plain + l.offset, static_cast<std::size_t>(l.width));
    }
}

} // namespace store
