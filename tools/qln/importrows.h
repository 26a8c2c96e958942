// The rows an import adds, kept compactly until they are merged with the
// records of the list in one replacement. Each format (CSV, vCard) reads its
// file into these rows; the merge is the same for all.
#pragma once

#include "commands.h"

#include "store/listformat.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qln {

class NewRows {
public:
    explicit NewRows(NameCase nameCase = NameCase::Capitals) : nameCase_(nameCase) {}

    // Adds a row of eight UTF-8 texts in record order, the name in capitals
    // unless the rows keep its case, each put into the code page, trimmed as
    // a read trims and cut to its field's width (never through a two-byte
    // character). Returns "" when the row was added, else
    // why it was not ("the name is empty"), for the caller to say where, and
    // the field that was refused in *refused when it is given.
    std::string AddUtf8(const std::array<std::string_view, store::FieldCount>& utf8,
                        int* refused = nullptr);

    std::size_t Size() const { return entries_.size(); }

    // Sorted by name; equal names in the reverse of their order in the file.
    void Sort();

    const char* Key(std::size_t i) const { return Key(entries_[i]); }
    std::size_t KeyLength(std::size_t i) const { return entries_[i].keyLength; }

    // The stored 382 bytes of row i, appended to out; returns the first byte
    // of its plain name.
    unsigned char AppendRecord(std::size_t i, std::string& out) const;

private:
    struct Entry {
        uint64_t prefix; // the first 8 name bytes, for a quick comparison
        uint64_t at;     // where the row starts in the arena
        uint32_t seq;    // its place among the rows
        uint8_t keyLength;
    };
    // Adds a row of eight texts, each already trimmed and cut.
    void Add(const std::array<std::string_view, store::FieldCount>& values);
    const char* Key(const Entry& e) const { return arena_.data() + e.at + store::FieldCount; }

    NameCase nameCase_;
    // Per row the eight field lengths and then the texts.
    std::string arena_;
    std::vector<Entry> entries_;
    std::array<std::string, store::FieldCount> converted_;
    std::string capitals_;
};

// The whole content of a file to import.
std::string ReadImportFile(const std::string& path);

// The rows of a file to import, a CSV file as export writes it or vCards,
// told apart by what the file begins with. Refusal naming the file, the row
// or card and its line for a malformed one.
NewRows ReadImportRows(const std::string& path, NameCase nameCase);

// Adds the rows to the list in one replacement: the list then equals the one
// that adding them one by one would give. Refuses a list out of name order or
// with a name that begins with a space.
void MergeRows(const std::string& file, NewRows& rows);

} // namespace qln
