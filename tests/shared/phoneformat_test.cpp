/*
 * Checks that a phone number is formatted by its byte count alone: seven and ten bytes get
 * punctuation, and the other lengths tried here come back unchanged.
 */
#include "shared/phoneformat.h"

#include <gtest/gtest.h>

namespace {

TEST(PhoneFormat, SevenAndTenBytesAreFormattedEverythingElseStays) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"1234567", "123-4567"},
        {"1234567890", "(123) 456-7890"},
        {"ABCDEFG", "ABC-DEFG"},
        {"123 456", "123- 456"}, // seven bytes, whatever they are
        {"", ""},
        {"123456", "123456"},
        {"12345678", "12345678"},
        {"123456789", "123456789"},
        {"12345678901", "12345678901"},
        {" 1234567", " 1234567"}, // eight bytes: nothing is trimmed
        {"123-4567", "123-4567"},
        {"(123) 456-7890", "(123) 456-7890"},
    };
    // The quotes in the failure text keep leading spaces and the empty case visible.
    for (const Case& c : cases)
        EXPECT_EQ(shared::FormatPhoneNumber(c.typed), c.shown) << '"' << c.typed << '"';
}

} // namespace
