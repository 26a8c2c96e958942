// The capitals of the upper-case edits, as qln also stores imported names.
#include "shared/uppercase.h"
#include "support/scopedcodepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UpperCase, EachLetterBecomesTheCapitalTheCodePageHolds) {
    struct Case {
        int codePage;
        std::string text;
        std::string upper;
    };
    const Case cases[] = {
        {1252, "smith, john 2nd", "SMITH, JOHN 2ND"},
        // é, ÿ and œ have capitals in Windows-1252; ß has no capital of one
        // letter, µ has one only in Greek, and š's is held.
        {1252,
         "caf\xC3\xA9 \xC3\xBF \xC5\x93 stra\xC3\x9F"
         "e \xC2\xB5 \xC5\xA1",
         "CAF\xC3\x89 \xC5\xB8 \xC5\x92 STRA\xC3\x9F"
         "E \xC2\xB5 \xC5\xA0"},
        {1253, "\xC2\xB5 \xCE\xB1\xCE\xB2", "\xCE\x9C \xCE\x91\xCE\x92"},
        {1251, "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD \xD1\x91\xD0\xB6",
         "\xD0\x98\xD0\x92\xD0\x90\xD0\x9D \xD0\x81\xD0\x96"},
        // ł's capital is held by Windows-1250, not by Windows-1252.
        {1250,
         "\xC5\x82\xC3\xB3"
         "d\xC5\xBA",
         "\xC5\x81\xC3\x93"
         "D\xC5\xB9"},
        {1252,
         "\xC5\x82\xC3\xB3"
         "d",
         "\xC5\x82\xC3\x93"
         "D"},
        // Dotless i and long s become ASCII capitals, which every code page
        // holds; a full-width letter's capital is held by Shift-JIS.
        {1252, "\xC4\xB1 \xC5\xBF", "I S"},
        {932, "\xEF\xBD\x81\xEF\xBD\x9A", "\xEF\xBC\xA1\xEF\xBC\xBA"},
        // Beyond the Basic Multilingual Plane nothing changes (a Deseret
        // letter), and bytes that are no UTF-8 stay as they are.
        {1252, "\xF0\x90\x90\xA8x", "\xF0\x90\x90\xA8X"},
        {1252,
         "a\xE9\xC3"
         "b\xED\xA0\x80",
         "A\xE9\xC3"
         "B\xED\xA0\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::ScopedCodePage page(c.codePage);
        ASSERT_TRUE(page.Ok());
        EXPECT_EQ(shared::UpperCaseAsTyped(c.text), c.upper);
    }
}

TEST(UpperCase, TheSimpleMappingIsOneToOne) {
    EXPECT_EQ(shared::SimpleUpperCase(U'a'), U'A');
    EXPECT_EQ(shared::SimpleUpperCase(U'\u00DF'), U'\u00DF'); // ß
    EXPECT_EQ(shared::SimpleUpperCase(U'\u01C6'), U'\u01C4'); // dž to DŽ
    EXPECT_EQ(shared::SimpleUpperCase(U'\u01C5'), U'\u01C4'); // Dž to DŽ
    EXPECT_EQ(shared::SimpleUpperCase(U'\u0101'), U'\u0100'); // a run by twos
    EXPECT_EQ(shared::SimpleUpperCase(U'\u0100'), U'\u0100'); // its capitals stay
    EXPECT_EQ(shared::SimpleUpperCase(U'\uFF41'), U'\uFF21'); // the last run
    EXPECT_EQ(shared::SimpleUpperCase(U'\U00010428'), U'\U00010428');
}

} // namespace
