// The reference files of tests/data (see its README), written from the
// formats' definitions and not by the program, and what they hold, written
// out by hand.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace testsupport {

#ifdef QUILLON_TEST_DATA
// The path of a reference file.
inline std::string ReferencePath(const std::string& name) {
    return std::string(QUILLON_TEST_DATA) + name;
}
#endif

// The eight fields of each listing of reference.qln as they read back
// (Windows-1252), and its marker byte.
struct ReferenceListing {
    std::array<std::string, 8> fields;
    uint8_t marker;
};

inline const std::vector<ReferenceListing>& ReferenceListings() {
    static const std::vector<ReferenceListing> listings = {
        {{"ADAMS", "RESIDENCE", "(555) 010-0100", "(555) 010-0101", "12 Elm Road\r\nSpringfield",
          "www.adams.example", "adams@example.com", "Front door code 1234"},
         1},
        {{"BAKER", "BAKERY", "555-0102", "", "1 High St\r\nSpringfield", "", "", ""}, 1},
        {{"BAKER", "", "555-0103", "", "", "", "", "the other Baker"}, 2},
        {{"B\xC9RANGER", "CAF\xC9", "555-0104", "",
          "3 Rue de l'\xC9glise\r\nQu\xE9"
          "bec",
          "", "", "caf\xE9 cr\xE8me"},
         1},
        // Given with " LIMITED" after it: cut at 40.
        {{"CLARKSON-WORTHINGTON-SMYTHE & ASSOCIATES", "SOLICITORS", "555-0105", "", "",
          "clarkson.example", "", ""},
         1},
        {{"O'BRIEN, SEAN", "PUB", "555-0106", "", "", "", "sean@obrien.example", "the \"Harp\""},
         1},
        {{"ZED", "", "", "", "", "", "", ""}, 1},
        {{"\xC5NGSTR\xD6M", "", "555-0107", "", "", "", "", ""}, 1},
    };
    return listings;
}

// The piece after the last record of every reference list.
inline const std::string ReferenceTail =
    std::string("\x00\x01 a piece shorter than a record \xff", 34);

// Letter-index entries as (byte, first, last); every other entry is -1.
using IndexEntries = std::vector<std::tuple<uint8_t, int32_t, int32_t>>;

} // namespace testsupport
