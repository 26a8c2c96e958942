// Texts in the character sets that files name, into UTF-8.
#include "shared/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Charset, TextsOfANamedSetBecomeUtf8) {
    using shared::CharsetText;
    struct Case {
        std::string charset;
        std::string bytes;
        CharsetText result;
        std::string utf8;
    };
    const Case cases[] = {
        {"ISO-8859-1", "caf\xE9", CharsetText::Converted, "caf\xC3\xA9"},
        {"windows-1252", "\x80 \x9C", CharsetText::Converted, "\xE2\x82\xAC \xC5\x93"},
        {"Shift_JIS", "\x82\xA0", CharsetText::Converted, "\xE3\x81\x82"},
        {"utf-8", "caf\xC3\xA9", CharsetText::Converted, "caf\xC3\xA9"},
        {"UTF-8", "caf\xE9", CharsetText::NotInCharset, ""},
        {"US-ASCII", "abc", CharsetText::Converted, "abc"},
        {"WINDOWS-1252", "\x81", CharsetText::NotInCharset, ""},
        {"X-KLINGON", "abc", CharsetText::UnknownCharset, ""},
        // A name is no path, and a name of no set is refused whatever it is.
        {"../../tmp/x", "abc", CharsetText::UnknownCharset, ""},
        {"UTF-8//TRANSLIT", "abc", CharsetText::UnknownCharset, ""},
        {"", "abc", CharsetText::UnknownCharset, ""},
        {std::string(41, 'A'), "abc", CharsetText::UnknownCharset, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        std::string out = "before ";
        EXPECT_EQ(shared::CharsetToUtf8(c.charset, c.bytes, out), c.result);
        EXPECT_EQ(out, "before " + c.utf8);
    }
}

TEST(Charset, Utf8IsValidOnlyWhole) {
    for (const char* valid : {"", "abc", "caf\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"})
        EXPECT_TRUE(shared::IsUtf8(valid)) << valid;
    // Cut short, overlong, a surrogate, beyond U+10FFFF, a lone continuation.
    for (const char* invalid :
         {"\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\x80", "\xFF"})
        EXPECT_FALSE(shared::IsUtf8(invalid)) << invalid;
}

} // namespace
