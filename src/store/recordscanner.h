// Sequential reads of a range of records through one opening of a list file:
// large page-aligned blocks of stored bytes, forwards or backwards, and the
// decoded records or chosen fields taken from them. Every pass over a list
// reads through here, so the block size, the bounds checks and the read
// statistics live in one place.
#pragma once

#include "platform/files.h"
#include "store/listformat.h"
#include "store/readstats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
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

// Records as stored, read in one call: record first + k starts at Record(k).
// Every record is there whole but the last, of which only the bytes the pass
// asked for (its prefix) were read.
struct RecordBlock {
    int64_t first = 0;
    int64_t count = 0;
    const char* bytes = nullptr;
    const char* Record(int64_t k) const { return bytes + k * RecordSize; }
};

// A set of fields, one bit each.
using FieldSet = uint32_t;
inline constexpr FieldSet FieldBit(Field f) {
    return FieldSet{1} << f;
}
inline constexpr FieldSet AllFields = (FieldSet{1} << FieldCount) - 1;

// One record of a pass: its stored bytes (as far as the pass reads), the
// record decoded where its chosen fields lie, and those fields decoded and
// trimmed (the others empty). Valid until the next record.
struct RecordFields {
    int64_t record = 0;
    const char* stored = nullptr;
    const char* plain = nullptr;
    std::array<std::string_view, FieldCount> text;
};

// Reads the records of one open list file, counting into stats.
class RecordScanner {
public:
    // Stops a pass when it returns false.
    using BlockVisit = std::function<bool(const RecordBlock&)>;

    RecordScanner(const platform::OpenFile& file, ReadStats& stats);
    RecordScanner(const RecordScanner&) = delete;
    RecordScanner& operator=(const RecordScanner&) = delete;

    // The whole records the file holds now.
    int64_t Count() const;

    // Records from .. to - 1 in ascending blocks of up to BlockRecords, each
    // one read. Only the first prefix bytes of each record are needed, so the
    // last record of a block is read no further. Returns false when visit
    // stopped the pass. A range beyond the file's records is a file error.
    bool Forward(int64_t from, int64_t to, std::size_t prefix, const BlockVisit& visit);
    // Records to - 1 down to from, in blocks that grow from one record to
    // BlockRecords, so that a pass that stops at once costs one small read.
    // Each block is handed over whole, in ascending order inside.
    bool Backward(int64_t from, int64_t to, std::size_t prefix, const BlockVisit& visit);

    // Each record's stored bytes (its first prefix bytes at least), in record
    // order: visit(int64_t record, const char* stored) returns false to stop.
    template <class Visit>
    bool EachStored(int64_t from, int64_t to, std::size_t prefix, Visit&& visit) {
        return Forward(from, to, prefix, [&](const RecordBlock& b) {
            for (int64_t k = 0; k < b.count; ++k)
                if (!visit(b.first + k, b.Record(k)))
                    return false;
            return true;
        });
    }

    // Each record decoded (the plain 382 bytes, ScrambleRecord applied):
    // visit(int64_t record, const char* plain) returns false to stop.
    template <class Visit> bool EachDecoded(int64_t from, int64_t to, Visit&& visit) {
        char plain[RecordSize];
        return EachStored(from, to, static_cast<std::size_t>(RecordSize),
                          [&](int64_t i, const char* stored) {
                              ScrambleRecordInto(stored, plain);
                              return visit(i, static_cast<const char*>(plain));
                          });
    }

    // Each record with its chosen fields decoded and trimmed, read as far
    // into each record as prefix (at least to the end of the last chosen
    // field): visit(const RecordFields&) returns false to stop.
    template <class Visit>
    bool EachRecord(int64_t from, int64_t to, FieldSet chosen, std::size_t prefix, Visit&& visit) {
        char plain[RecordSize];
        RecordFields fields;
        fields.plain = plain;
        return EachStored(from, to, std::max(prefix, FieldsPrefix(chosen)),
                          [&](int64_t i, const char* stored) {
                              fields.record = i;
                              fields.stored = stored;
                              DecodeFields(stored, chosen, plain, fields);
                              return visit(static_cast<const RecordFields&>(fields));
                          });
    }

    // The chosen fields of each record, read no further into it than the
    // last of them.
    template <class Visit>
    bool EachFields(int64_t from, int64_t to, FieldSet chosen, Visit&& visit) {
        return EachRecord(from, to, chosen, 0, std::forward<Visit>(visit));
    }

    // The bytes of the record's fields that a set of fields needs.
    static std::size_t FieldsPrefix(FieldSet chosen);

private:
    bool Pass(int64_t from, int64_t to, std::size_t prefix, bool backward, const BlockVisit& visit);
    static void DecodeFields(const char* stored, FieldSet chosen, char* plain,
                             RecordFields& fields);

    const platform::OpenFile& file_;
    ReadStats& stats_;
    BlockBuffer buffer_;
};

} // namespace store
