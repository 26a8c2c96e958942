// The test of one record against the criteria of a search, made on the
// record's stored bytes: each criterion must occur in its field, the field
// taken with its mask undone and trimmed, letters a..z compared without
// regard to case where the search asks for it.
#pragma once

#include "store/listformat.h"
#include "store/recordscanner.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace search {

// How the letters of a criterion and a field compare.
enum class LetterCase {
    Ignored, // a..z count as A..Z; every other byte is compared exactly
    Kept,    // every byte is compared exactly
};

// The eight texts of a search, one per field in record order.
using CriterionTexts = std::array<std::string, store::FieldCount>;

class RecordMatcher {
public:
    // The fields in use and their texts; a text of a field not in use is
    // not looked at.
    RecordMatcher(store::FieldSet inUse, const CriterionTexts& texts, LetterCase letters);

    // True when every criterion in use occurs in its field of the stored
    // record (at least Prefix() bytes of it). The criterion that failed
    // most often lately is tried first, so a matcher keeps counts: each
    // thread tests with a copy of its own.
    bool Matches(const char* stored);

    // The bytes of a record that the test reads.
    std::size_t Prefix() const { return prefix_; }

private:
    struct Needle {
        int offset = 0;
        int width = 0;
        uint8_t mask = 0;
        // The criterion as it is compared: upper-cased where letters are
        // ignored, then combined with the field's mask where they are kept,
        // so that it is found in the stored bytes as they are.
        std::string bytes;
        // A criterion that begins or ends with a byte of value 32 or less
        // may be found only inside the trimmed field.
        bool checkStart = false;
        bool checkEnd = false;
        uint32_t fails = 0; // lately
    };
    bool Occurs(const Needle& n, const char* stored) const;

    std::vector<Needle> needles_;
    uint32_t tested_ = 0; // records since the order was last set
    LetterCase letters_;
    bool never_ = false; // a criterion longer than its field
    std::size_t prefix_ = 0;
};

} // namespace search
