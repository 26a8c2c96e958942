/*
 * Converts between the in-memory listing and index types and the raw bytes of the list file,
 * without doing any file access itself. Writing goes from ListingFields through BuildPlainRecord
 * to ScrambleRecord; reading applies the same scramble again, since XOR with a fixed mask undoes
 * itself, and then cuts out fields. Both directions depend on the Fields table covering bytes 0 to
 * 379 without gaps.
 */
#include "store/listformat.h"

#include "shared/strings.h"

#include <cstring>

namespace store {

namespace {

// One mask per field, in field order; none is 0x00 or 0x20 and no two are equal.
constexpr std::array<uint8_t, FieldCount> Masks = {0xA5, 0x3C, 0x5A, 0xC3, 0x96, 0x69, 0x4B, 0xD2};

// Lowest byte first, whatever the host's byte order: 2066 (0x812) becomes 12 08 00 00. The string
// must already hold at + 4 bytes.
void PutInt32(std::string& out, std::size_t at, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k)
        out[at + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
}

// The step through unsigned char stops a byte such as 0xFF from sign-extending over the higher
// bytes.
int32_t GetInt32(const std::string& in, std::size_t at) {
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k)
        u |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + k])) << (8 * k);
    return static_cast<int32_t>(u);
}

} // namespace

uint8_t FieldMask(Field f) {
    return Masks[static_cast<std::size_t>(f)];
}

// A partial record at the end is not counted: 2930 bytes give (2930 - 2066) / 382 = 2.
int64_t RecordCount(int64_t size) {
    return size < HeadSize ? 0 : (size - HeadSize) / RecordSize;
}

std::string EncodeLetterIndex(const LetterIndex& index) {
    std::string out(static_cast<std::size_t>(IndexSize), '\0');
    for (std::size_t c = 0; c < 256; ++c) {
        PutInt32(out, 8 * c, index.first[c]);
        PutInt32(out, 8 * c + 4, index.last[c]);
    }
    return out;
}

LetterIndex DecodeLetterIndex(const std::string& bytes2048) {
    LetterIndex index;
    // Short input yields the default index, -1 in every entry, rather than a partly filled one.
    if (bytes2048.size() < static_cast<std::size_t>(IndexSize))
        return index;
    for (std::size_t c = 0; c < 256; ++c) {
        index.first[c] = GetInt32(bytes2048, 8 * c);
        index.last[c] = GetInt32(bytes2048, 8 * c + 4);
    }
    return index;
}

std::string BlankFileImage() {
    std::string out(static_cast<std::size_t>(HeaderSize), '\0');
    PutInt32(out, 0, 1);
    PutInt32(out, 4, static_cast<int32_t>(HeadSize));
    // Character zeros, not null bytes; they fill bytes 8 to 17, right up to the index.
    std::memset(&out[8], '0', 10);
    out += EncodeLetterIndex(LetterIndex());
    return out;
}

void ScrambleRecordInto(const char* in, char* out) {
    // The mask of every byte of a record's fields, in record order.
    static const std::array<uint8_t, MarkerOffset> pattern = [] {
        std::array<uint8_t, MarkerOffset> p{};
        for (std::size_t f = 0; f < FieldCount; ++f)
            for (int k = 0; k < Fields[f].width; ++k)
                p[static_cast<std::size_t>(Fields[f].offset + k)] = Masks[f];
        return p;
    }();
    // Each byte is read before its own position is written, so in and out may be the same buffer.
    for (std::size_t k = 0; k < pattern.size(); ++k)
        out[k] = static_cast<char>(static_cast<uint8_t>(in[k]) ^ pattern[k]);
    out[MarkerOffset] = in[MarkerOffset];
    out[MarkerOffset + 1] = in[MarkerOffset + 1];
}

std::string ScrambleRecord(const std::string& record382) {
    std::string out = record382;
    // Short input is padded before masking, so the padding is scrambled too.
    out.resize(static_cast<std::size_t>(RecordSize), '\0');
    ScrambleRecordInto(out.data(), out.data());
    return out;
}

std::string BuildPlainRecord(const ListingFields& fields, uint8_t marker) {
    std::string out;
    out.reserve(static_cast<std::size_t>(RecordSize));
    for (std::size_t f = 0; f < FieldCount; ++f) {
        // Exact widths keep later fields at their offsets and put the marker at 380.
        out += shared::PadOrCut(fields.values[f], static_cast<std::size_t>(Fields[f].width));
    }
    out += static_cast<char>(marker);
    out += '\0';
    return out;
}

std::string EncodeListing(const ListingFields& fields, uint8_t marker) {
    return ScrambleRecord(BuildPlainRecord(fields, marker));
}

std::string DecodeRecord(const std::string& stored382) {
    return ScrambleRecord(stored382);
}

// Expects a decoded record; a field starting past its end gives an empty string.
std::string FieldOf(const std::string& plain382, Field f) {
    const FieldLayout& l = Fields[static_cast<std::size_t>(f)];
    if (plain382.size() <= static_cast<std::size_t>(l.offset))
        return std::string();
    return shared::Trim(
        plain382.substr(static_cast<std::size_t>(l.offset), static_cast<std::size_t>(l.width)));
}

ListingFields FieldsOf(const std::string& plain382) {
    ListingFields out;
    for (std::size_t f = 0; f < FieldCount; ++f)
        out.values[f] = FieldOf(plain382, static_cast<Field>(f));
    return out;
}

// The bytes must all come from one field, as a single mask is applied throughout.
std::string UnmaskLeading(const std::string& storedBytes, Field f) {
    std::string out = storedBytes;
    uint8_t mask = FieldMask(f);
    for (char& c : out)
        c = static_cast<char>(static_cast<uint8_t>(c) ^ mask);
    return out;
}

std::string DecodeLeading(const std::string& storedBytes, Field f) {
    // Trimming must follow unmasking: a space in a name is stored as 0x20 ^ 0xA5 = 0x85.
    return shared::Trim(UnmaskLeading(storedBytes, f));
}

} // namespace store
