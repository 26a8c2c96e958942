/*
 * Checks the text helpers (trimming, comparing, upper-casing, padding, cutting and searching) and
 * two integer calculations that round halves to even. The longer tests are tables of inputs with
 * expected results, run through one loop that prints the inputs on failure. The cuts of
 * double-byte text depend on the code page in force, so that test sets the page for each case
 * before it calls the helpers.
 */
#include "shared/codepage.h"
#include "shared/strings.h"
#include "support/scopedcodepage.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

TEST(Strings, TrimRemovesSpacesAndControlBytesAtBothEndsOnly) {
    struct Case {
        std::string in, trimmed;
    };
    // The case with a NUL inside needs the s suffix: a std::string made from a plain literal would
    // end at the first NUL.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"\r\n\t \x01", ""},
        {"  ab c  ", "ab c"},
        {"\x1F"
         "a\x00"
         "b\x20"s,
         "a\x00"
         "b"s},
        {"\xA0x\xA0", "\xA0x\xA0"}, // a no-break space is above 32 and stays
        {"x", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shared::Trim(c.in), c.trimmed) << '"' << c.in << '"';
        EXPECT_EQ(shared::IsTrimmedEmpty(c.in), c.trimmed.empty()) << '"' << c.in << '"';
        // The view of a span is one of its own bytes, and nothing past its end
        // is read.
        std::string span = c.in + "z";
        // The size passed leaves out the added z, so a view that ran one byte too far would take
        // in the z and differ from the expected text.
        const std::string_view view = shared::Trimmed(span.data(), c.in.size());
        EXPECT_EQ(view, c.trimmed) << '"' << c.in << '"';
        // An empty view is exempt from the pointer check, since it has no bytes that would have to
        // lie inside the span.
        EXPECT_TRUE(view.empty() || (view.data() >= span.data() &&
                                     view.data() + view.size() <= span.data() + c.in.size()));
    }
}

// Reduces a comparison result to -1, 0 or 1, so that the tables rely on its sign and not its size:
// 5 gives 1 - 0 = 1, and -5 gives 0 - 1 = -1.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(Strings, ComparisonIsByUnsignedBytesWithPrefixFirst) {
    struct Case {
        std::string a, b;
        int exact, ignoringCase;
    };
    // Ignoring case means comparing as capitals: "a" against "B" is 97 against 66 exactly, but 65
    // against 66 without case, so the sign turns. Folding to small letters instead would leave '['
    // (91) below 'a' (97) and fail the last case.
    const Case cases[] = {
        {"", "", 0, 0},         {"", "A", -1, -1},   {"AB", "ABC", -1, -1},
        {"ABC", "ABD", -1, -1}, {"a", "A", 1, 0},    {"abc", "ABC", 1, 0},
        {"a", "B", 1, -1},      {"\x80", "z", 1, 1}, // high bytes sort after ASCII
        {"\xE9", "\xC9", 1, 1},                      // only a..z change case
        {"[", "a", -1, 1},                           // '[' lies between 'Z' and 'a'
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(shared::CompareBytes(c.a, c.b)), c.exact) << c.a << " / " << c.b;
        // Swapping the arguments must turn the sign, and equal texts must stay at 0.
        EXPECT_EQ(Sign(shared::CompareBytes(c.b, c.a)), -c.exact) << c.b << " / " << c.a;
        EXPECT_EQ(Sign(shared::CompareBytesIgnoreCase(c.a, c.b)), c.ignoringCase)
            << c.a << " / " << c.b;
    }
}

TEST(Strings, UpperAsciiChangesOnlyTheLettersAToZ) {
    // The backtick (0x60) and the brace (0x7B) are the bytes just outside a..z, so a range wrong
    // by one at either end shows here.
    EXPECT_EQ(shared::UpperAscii("abz AZ 09-{}`@\xE9\xFF"), "ABZ AZ 09-{}`@\xE9\xFF");
}

TEST(Strings, PadOrCutLeftAndRight) {
    EXPECT_EQ(shared::PadOrCut("abc", 5), "abc  ");
    EXPECT_EQ(shared::PadOrCut("abcdef", 3), "abc");
    EXPECT_EQ(shared::PadOrCut("abc", 3), "abc");
    EXPECT_EQ(shared::PadOrCut("", 2), "  ");
    EXPECT_EQ(shared::PadOrCut("abc", 0), "");

    // LeftChars and RightChars cut like PadOrCut but do not pad: a width beyond the text gives the
    // whole text.
    EXPECT_EQ(shared::LeftChars("abcdef", 2), "ab");
    EXPECT_EQ(shared::LeftChars("ab", 5), "ab");
    EXPECT_EQ(shared::LeftChars("ab", 0), "");
    EXPECT_EQ(shared::RightChars("abcdef", 2), "ef");
    EXPECT_EQ(shared::RightChars("ab", 5), "ab");
    EXPECT_EQ(shared::RightChars("ab", 0), "");
}

// In a double-byte code page a cut never keeps the first half of a
// character; in a single-byte one it cuts at the width, whatever the bytes.
TEST(Strings, CutsKeepWholeCharactersInADoubleByteCodePage) {
    struct Case {
        int page;
        std::string s;
        std::size_t width;
        std::string padOrCut, left;
    };
    // "\x93\xFA\x96\x7B" is two characters in Windows-932; 0x7B is a
    // second half there, though it is "{" on its own.
    const Case cases[] = {
        {932, "\x93\xFA\x96\x7B", 3, "\x93\xFA ", "\x93\xFA"},
        {932, "\x93\xFA\x96\x7B", 4, "\x93\xFA\x96\x7B", "\x93\xFA\x96\x7B"},
        {932, "\x93\xFA\x96\x7B", 1, " ", ""},
        {932, "A\x93\xFA\x96\x7B", 4, "A\x93\xFA ", "A\x93\xFA"},
        {932, "\xB1\xB2\xB3", 2, "\xB1\xB2", "\xB1\xB2"}, // one-byte katakana
        {932, "ab\x81", 5, "ab\x81  ", "ab\x81"},         // a first half at the end stays
        {936, "\xBC\xF2\xCC\xE5", 3, "\xBC\xF2 ", "\xBC\xF2"},
        {949, "\xC7\xD1\xB1\xB9", 3, "\xC7\xD1 ", "\xC7\xD1"},
        {950, "\xC1\x63\xC5\xE9", 3, "\xC1\x63 ", "\xC1\x63"},
        {1252, "\x93\xFA\x96\x7B", 3, "\x93\xFA\x96", "\x93\xFA\x96"},
        {1251, "\xCF\xE0\xEF", 2, "\xCF\xE0", "\xCF\xE0"},
    };
    for (const Case& c : cases) {
        // The page must be set before the calls, because the same bytes cut differently under
        // each: 93 FA 96 7B at width 3 gives 93 FA and a space in 932, but 93 FA 96 in 1252.
        testsupport::ScopedCodePage page(c.page);
        ASSERT_TRUE(page.Ok()) << c.page;
        EXPECT_EQ(shared::PadOrCut(c.s, c.width), c.padOrCut) << c.page << " " << c.width;
        // The width holds even where a character is dropped: at width 1 the first two-byte
        // character does not fit, and one space takes its place.
        EXPECT_EQ(shared::PadOrCut(c.s, c.width).size(), c.width);
        EXPECT_EQ(shared::LeftChars(c.s, c.width), c.left) << c.page << " " << c.width;
    }
}

TEST(Strings, ContainsTextComparesExactBytes) {
    struct Case {
        std::string part, whole;
        bool contained;
    };
    const Case cases[] = {
        {"", "", true},         {"", "abc", true},
        {"abc", "abc", true},   {"bc", "abc", true},
        {"abcd", "abc", false}, {"B", "abc", false},
        {"a", "", false},       {"555", "(555) 123-5550", true},
    };
    // The part comes first and the whole second; swapped, "bc" in "abc" would fail.
    for (const Case& c : cases)
        EXPECT_EQ(shared::ContainsText(c.part, c.whole), c.contained)
            << c.part << " in " << c.whole;
}

TEST(Strings, DivisionRoundsHalvesToEven) {
    struct Case {
        int64_t a, b, q;
    };
    // Halves go to the even neighbour on both sides of zero: 49 / 2 = 24.5 gives 24, 51 / 2 = 25.5
    // gives 26, and -3 / 2 = -1.5 gives -2. Other fractions go to the nearest whole number, as 8 /
    // 3 gives 3. The divisors here are all positive.
    const Case cases[] = {
        {0, 2, 0},   {1, 2, 0},  {3, 2, 2},   {5, 2, 2},   {7, 2, 4},     {49, 2, 24},
        {51, 2, 26}, {-1, 2, 0}, {-3, 2, -2}, {-5, 2, -2}, {-49, 2, -24}, {-51, 2, -26},
        {7, 3, 2},   {8, 3, 3},  {-7, 3, -2}, {-8, 3, -3}, {10, 5, 2},    {-10, 5, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shared::DivRoundHalfEven(c.a, c.b), c.q) << c.a << " / " << c.b;
}

// The owner's place and half the difference are added before the one rounding. In the last case 7
// + 24.5 = 31.5 gives 32 and -7 + 24.5 = 17.5 gives 18; rounding 24.5 to 24 first would give 31
// and 17.
TEST(Strings, CentreOverRoundsTheWholePlaceHalfToEven) {
    struct Case {
        int dialogW, dialogH, ownerL, ownerT, ownerW, ownerH, left, top;
    };
    const Case cases[] = {
        // (100-51)/2 = 24.5 -> 24; (100-49)/2 = 25.5 -> 26
        {51, 49, 0, 0, 100, 100, 24, 26},
        {50, 50, 10, 20, 100, 100, 35, 45},
        // a dialog larger than its owner stands out on both sides:
        // (100-151)/2 = -25.5 -> -26, (100-153)/2 = -26.5 -> -26
        {151, 153, 300, 200, 100, 100, 274, 174},
        {120, 120, -50, -40, 100, 100, -60, -50},
        // over an owner at an odd place: 1 + 24.5 = 25.5 -> 26; 3 + 25.5 = 28.5 -> 28
        {51, 49, 1, 3, 100, 100, 26, 28},
        {51, 51, 7, -7, 100, 100, 32, 18},
    };
    for (const Case& c : cases) {
        shared::Placement p =
            shared::CentreOver(c.dialogW, c.dialogH, c.ownerL, c.ownerT, c.ownerW, c.ownerH);
        EXPECT_EQ(p.left, c.left) << c.dialogW << " over " << c.ownerW;
        EXPECT_EQ(p.top, c.top) << c.dialogH << " over " << c.ownerH;
    }
}

} // namespace
