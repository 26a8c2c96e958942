/*
 * Checks the conversion between Windows-1252 bytes and UTF-8 in both directions, including the
 * UTF-8 input for which the way back gives no value.
 */
#include "shared/cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    auto back = shared::Utf8ToCp1252(shared::Cp1252ToUtf8(all));
    // Stops the test when there is no value, because dereferencing an empty optional below would
    // be undefined.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(Cp1252, MapsTheHighRangeAndRefusesWhatItCannotHold) {
    EXPECT_EQ(shared::Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");        // euro sign
    EXPECT_EQ(shared::Utf8ToCp1252("\xC3\xA9").value(), "\xE9");    // e acute
    EXPECT_FALSE(shared::Utf8ToCp1252("\xE2\x98\x83").has_value()); // snowman
    EXPECT_FALSE(shared::Utf8ToCp1252("\xC3").has_value());         // cut short
    EXPECT_FALSE(shared::Utf8ToCp1252("\xC0\xAF").has_value());     // overlong
}
