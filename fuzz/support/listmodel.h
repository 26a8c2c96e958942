// A list file as bytes in memory, read and changed by the format's and the
// store's rules as they are written down, apart from the store's own code, so
// that a fuzzer can hold the store against it. Only the format's primitives
// (the field masks and ScrambleRecord) are shared.
#pragma once

#include "store/listformat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

class ListModel {
public:
    explicit ListModel(std::string image) : image_(std::move(image)) {}

    const std::string& Image() const { return image_; }
    int64_t Size() const { return static_cast<int64_t>(image_.size()); }
    // At least the 2066 bytes of the head.
    bool HasHead() const;
    // The whole records.
    int64_t Count() const;
    // The stored bytes of record i, as far as the file holds them.
    std::string Stored(int64_t i) const;
    // The first n bytes of record i's name decoded, untrimmed.
    std::string NameBytes(int64_t i, std::size_t n = 40) const;
    // Record i's name, decoded and trimmed.
    std::string Name(int64_t i) const;
    // The eight fields of record i, decoded and trimmed.
    store::ListingFields Fields(int64_t i) const;

    // The index bytes of the head, decoded.
    store::LetterIndex IndexOnDisk() const;
    // The index the first n records give (all of them for -1), by the
    // rebuild's steps.
    store::LetterIndex IndexOfRecords(int64_t n = -1) const;

    // What a check of the file passes: the head of a new list, whole
    // records, the index they give, and only neighbours that insertions
    // can make.
    bool Sound() const;

    // Where the sorted insert puts a plain record: its steps over every
    // record of the file.
    int64_t InsertPlace(const std::string& plain) const;
    // The file after each change, carrying the index its records give.
    ListModel Inserted(const std::string& plain) const;
    ListModel Deleted(int64_t i) const;
    // Record i replaced in place; nothing else changes, the index included.
    ListModel Rewritten(int64_t i, const std::string& plain) const;
    // The index of all records saved into the head.
    ListModel Reindexed() const;

private:
    ListModel WithIndex() const;

    std::string image_;
};

// The 2048 bytes of an index: pair c at 8*c, first then last, little-endian.
std::string IndexBytes(const store::LetterIndex& index);

// A text without its leading and trailing bytes of value 32 or less.
std::string Trimmed(const std::string& s);
// Byte-by-byte comparison, unsigned; a leading part sorts first.
int Compare(const std::string& a, const std::string& b);

} // namespace fuzz
