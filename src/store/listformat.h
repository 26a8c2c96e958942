// The list file format: a 2066-byte head (ListFileHeader and LetterIndex)
// followed by fixed-width 382-byte records kept in name order.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace store {

inline constexpr int64_t HeadSize = 2066;
inline constexpr int64_t HeaderSize = 18;
inline constexpr int64_t IndexOffset = 18;
inline constexpr int64_t IndexSize = 2048;
inline constexpr int64_t RecordSize = 382;

enum Field { Name, Type, Phone, Fax, Address, Website, Email, Notes, FieldCount };

struct FieldLayout {
    int offset;
    int width;
};
inline constexpr std::array<FieldLayout, FieldCount> Fields = {
    {{0, 40}, {40, 40}, {80, 20}, {100, 20}, {120, 80}, {200, 40}, {240, 40}, {280, 100}}};
inline constexpr int MarkerOffset = 380;

// Each field as messages name it ("The phone number cannot hold ...").
inline constexpr std::array<const char*, FieldCount> FieldTexts = {
    "The name",    "The type",    "The phone number",   "The fax number",
    "The address", "The website", "The e-mail address", "The notes"};

// The one-byte mask of each field.
uint8_t FieldMask(Field f);

// offset(i) = 2066 + 382 * i
inline constexpr int64_t RecordOffset(int64_t i) {
    return HeadSize + RecordSize * i;
}
// count(size) = whole part of (size - 2066) / 382; 0 for a file shorter than the head.
int64_t RecordCount(int64_t size);

struct LetterIndex {
    std::array<int32_t, 256> first;
    std::array<int32_t, 256> last;
    LetterIndex() { Clear(); }
    void Clear() {
        first.fill(-1);
        last.fill(-1);
    }
    bool operator==(const LetterIndex& o) const { return first == o.first && last == o.last; }
};

// The 2048 index bytes: pair c at 8*c, first[c] then last[c], little-endian.
std::string EncodeLetterIndex(const LetterIndex& index);
LetterIndex DecodeLetterIndex(const std::string& bytes2048);

// The blank list file: the integer 1, the integer 2066, "0000000000", then
// 512 integers -1.
std::string BlankFileImage();

// Bytes 0..379 field by field with their masks; 380 and 381 unchanged.
// Applied twice it gives back its input.
std::string ScrambleRecord(const std::string& record382);
// The same from 382 bytes at in to 382 bytes at out (which may be in).
void ScrambleRecordInto(const char* in, char* out);

// The plain record: each text padded or cut to its field's width, in field
// order, then the marker byte (1 by Add, 2 by Edit) and a 0 byte.
struct ListingFields {
    std::array<std::string, FieldCount> values;
};
std::string BuildPlainRecord(const ListingFields& fields, uint8_t marker);
// Encode: the plain record, scrambled.
std::string EncodeListing(const ListingFields& fields, uint8_t marker);
// Decode a stored record into the plain record (ScrambleRecord).
std::string DecodeRecord(const std::string& stored382);

// Field accessors on a plain (decoded) record: the trimmed text of the field.
std::string FieldOf(const std::string& plain382, Field f);
ListingFields FieldsOf(const std::string& plain382);

// k stored bytes from the start of a field, combined with the field's mask and
// trimmed.
std::string DecodeLeading(const std::string& storedBytes, Field f);
// The same without the trim.
std::string UnmaskLeading(const std::string& storedBytes, Field f);

} // namespace store
