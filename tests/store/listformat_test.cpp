/*
 * Checks the layout of a list file and of its records at the level of bytes. A file is a head of
 * 2066 bytes, which ends in the letter index, followed by records of 382 bytes. Fields pass
 * through EncodeListing into masked bytes and come back through DecodeRecord and FieldsOf; the
 * tests follow that path and also look at the stored bytes between the two ends.
 */
#include "store/listformat.h"

#include "storefixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace store;

using storetest::Int32At;

TEST(ListFormat, MasksAreDistinctAndNeitherZeroNorSpace) {
    std::set<uint8_t> seen;
    for (int f = 0; f < FieldCount; ++f) {
        uint8_t m = FieldMask(static_cast<Field>(f));
        // Masks are combined with the text by exclusive or: a mask of 0 would leave a byte
        // readable, and 0x20 would turn padding spaces into NUL bytes.
        EXPECT_NE(m, 0x00);
        EXPECT_NE(m, 0x20);
        seen.insert(m);
    }
    // The set drops duplicates, so it reaches the full count only when no two fields share a mask.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(FieldCount));
}

TEST(ListFormat, BlankFileIsTheHeadWithEveryIndexEntryUnset) {
    const std::string blank = BlankFileImage();
    // 18 bytes and 256 index entries of 8 bytes make 2066. The reads below need that length, so
    // the test stops if it is wrong.
    ASSERT_EQ(blank.size(), 2066u);
    EXPECT_EQ(Int32At(blank, 0), 1);
    EXPECT_EQ(Int32At(blank, 4), 2066);
    EXPECT_EQ(blank.substr(8, 10), "0000000000");
    EXPECT_EQ(blank.substr(18), std::string(2048, '\xFF'));
    EXPECT_EQ(RecordCount(2066), 0);
    EXPECT_EQ(DecodeLetterIndex(blank.substr(18)), LetterIndex());
}

// A file shorter than the head counts 0, not a negative number, and a record one byte short of 382
// does not count. The last case has more records than 32 bits can hold.
TEST(ListFormat, RecordCountTakesWholeRecordsOnly) {
    struct Case {
        int64_t size, count;
    } cases[] = {{0, 0},
                 {100, 0},
                 {2065, 0},
                 {2066, 0},
                 {2066 + 381, 0},
                 {2066 + 382, 1},
                 {2066 + 3 * 382 + 100, 3},
                 {2066 + 6000000000LL * 382, 6000000000LL}};
    for (const auto& c : cases)
        EXPECT_EQ(RecordCount(c.size), c.count) << c.size;
    EXPECT_EQ(RecordOffset(3), 2066 + 3 * 382);
}

TEST(ListFormat, LetterIndexIsLittleEndianPairsByByte) {
    LetterIndex index;
    // Each byte value has 8 bytes, first and then last, so the entry of 'A' (65) starts at 520 and
    // its last at 524. Entry 255 is the end of the table, and its -2 shows that the sign survives.
    index.first['A'] = 0;
    index.last['A'] = 0x01020304;
    index.first[255] = -2;
    const std::string bytes = EncodeLetterIndex(index);
    ASSERT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(Int32At(bytes, 8 * 'A'), 0);
    EXPECT_EQ(bytes.substr(8 * 'A' + 4, 4), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(Int32At(bytes, 8 * 255), -2);
    EXPECT_EQ(Int32At(bytes, 8 * 255 + 4), -1);
    EXPECT_EQ(DecodeLetterIndex(bytes), index);
}

TEST(ListFormat, FieldsRoundTripTrimmedAndCutToWidth) {
    // Text is cut to the width of its field, 40 bytes for Name and 20 for Phone, and loses spaces
    // and control bytes at its ends; line breaks and double spaces inside it stay.
    struct Case {
        Field field;
        std::string value, readBack;
    } cases[] = {
        {Name, std::string(45, 'N') + "", std::string(40, 'N')},
        {Name, "ABC", "ABC"},
        {Name, "  JOHN  SMITH  ", "JOHN  SMITH"},
        {Address, " 12 HIGH ST\r\nLONDON\r\n", "12 HIGH ST\r\nLONDON"},
        {Notes, "\tcall after six ", "call after six"},
        {Phone, "555-1234-5678-9012-3456", "555-1234-5678-9012-3"},
        {Email, "", ""},
    };
    for (const auto& c : cases) {
        ListingFields in;
        in.values[c.field] = c.value;
        const std::string stored = EncodeListing(in, 1);
        ASSERT_EQ(stored.size(), 382u);
        const ListingFields out = FieldsOf(DecodeRecord(stored));
        EXPECT_EQ(out.values[c.field], c.readBack) << c.value;
        const FieldLayout l = Fields[c.field];
        // UnmaskLeading keeps the padding, so the stored field has its full width however short
        // the value is.
        EXPECT_EQ(UnmaskLeading(stored.substr(l.offset, l.width), c.field).size(),
                  static_cast<std::size_t>(l.width));
    }
    ListingFields abc;
    abc.values[Name] = "ABC";
    EXPECT_EQ(BuildPlainRecord(abc, 1).substr(0, 40), "ABC" + std::string(37, ' '));
}

TEST(ListFormat, ScrambleTwiceIsIdentityAndKeepsTheMarkerBytes) {
    std::string record;
    // The cast keeps the low 8 bits. As 7 is odd, the first 256 steps run through every byte value
    // once, so the scramble meets them all.
    for (int k = 0; k < 382; ++k)
        record += static_cast<char>(k * 7);
    const std::string once = ScrambleRecord(record);
    EXPECT_EQ(ScrambleRecord(once), record);
    // The two marker bytes at 380 and 381 lie outside the masked fields.
    EXPECT_EQ(once.substr(380), record.substr(380));
    for (int f = 0; f < FieldCount; ++f) {
        const FieldLayout l = Fields[f];
        EXPECT_EQ(static_cast<uint8_t>(once[l.offset] ^ record[l.offset]),
                  FieldMask(static_cast<Field>(f)));
    }
    // Padding is transformed like the text.
    const std::string blank = EncodeListing(ListingFields(), 1);
    // Since no mask is 0, a padding space cannot come out as a space again.
    EXPECT_EQ(blank.substr(0, 380).find(' '), std::string::npos);
}

TEST(ListFormat, LeadingBytesOfAFieldDecodeAlone) {
    ListingFields f;
    f.values[Name] = "SMITHSON";
    f.values[Phone] = " 555 0100";
    const std::string stored = EncodeListing(f, 1);
    EXPECT_EQ(DecodeLeading(stored.substr(0, 4), Name), "SMIT");
    // Phone starts at byte 80. UnmaskLeading gives the bytes as they were, with the leading space,
    // while DecodeLeading trims them as well.
    EXPECT_EQ(UnmaskLeading(stored.substr(80, 4), Phone), " 555");
    EXPECT_EQ(DecodeLeading(stored.substr(80, 4), Phone), "555");
}

TEST(ListFormat, AddAndEditMarkersReadAlike) {
    ListingFields f;
    for (int k = 0; k < FieldCount; ++k)
        f.values[k] = "VALUE " + std::to_string(k);
    const std::string added = EncodeListing(f, 1), edited = EncodeListing(f, 2);
    // The marker is the number passed to EncodeListing, low byte first. The length 2 is needed
    // because the second byte is NUL.
    EXPECT_EQ(added.substr(380), std::string("\x01\x00", 2));
    EXPECT_EQ(edited.substr(380), std::string("\x02\x00", 2));
    EXPECT_EQ(FieldsOf(DecodeRecord(added)).values, f.values);
    EXPECT_EQ(FieldsOf(DecodeRecord(edited)).values, f.values);
}
