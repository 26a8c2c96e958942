/*
 * Checks how a code page is chosen from the locale and how text passes between that page and
 * UTF-8. The page in force is one setting for the whole process, and the conversions and lead byte
 * test read it instead of taking it as an argument. Tests that need another page therefore hold a
 * ScopedCodePage while they convert, since others expect Windows-1252 to be in force when they
 * begin. Conversion to UTF-8 gives text for whatever bytes come in, while conversion from UTF-8
 * returns an empty optional for text the page cannot hold.
 */
#include "shared/codepage.h"
#include "support/scopedcodepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using testsupport::ScopedCodePage;

namespace {

// The same fourteen pages that the locale table below can yield. A page added there is covered by
// the byte and pair round trip only when it is added here too.
const int AllPages[] = {1250, 1251, 1252, 1253, 1254, 1255, 1256,
                        1257, 1258, 874,  932,  936,  949,  950};

TEST(CodePage, OfEachLocale) {
    struct Case {
        const char* locale;
        int page;
    };
    // The encoding part of a name does not decide: ru_RU.KOI8-R still gives 1251. A modifier
    // counts where it names a script, so sr_RS is 1251 but 1250 with @latin, while @euro changes
    // nothing. For Chinese the territory decides: CN and SG give 936, TW, HK and MO give 950.
    const Case cases[] = {
        {"", 1252},
        {"C", 1252},
        {"POSIX", 1252},
        {"C.UTF-8", 1252},
        {"en_US.UTF-8", 1252},
        {"en_GB", 1252},
        {"de_DE@euro", 1252},
        {"fr_FR.ISO-8859-1", 1252},
        {"es_ES.UTF-8", 1252},
        {"pt_BR.UTF-8", 1252},
        {"sv_SE.UTF-8", 1252},
        {"cs_CZ.UTF-8", 1250},
        {"hu_HU.UTF-8", 1250},
        {"pl_PL.ISO-8859-2", 1250},
        {"sk_SK", 1250},
        {"sl_SI.UTF-8", 1250},
        {"hr_HR.UTF-8", 1250},
        {"ro_RO.UTF-8", 1250},
        {"sr_RS.UTF-8@latin", 1250},
        {"ru_RU.UTF-8", 1251},
        {"ru_RU.KOI8-R", 1251},
        {"ru", 1251},
        {"uk_UA.UTF-8", 1251},
        {"bg_BG.UTF-8", 1251},
        {"be_BY.UTF-8", 1251},
        {"sr_RS.UTF-8", 1251},
        {"mk_MK.UTF-8", 1251},
        {"el_GR.UTF-8", 1253},
        {"tr_TR.UTF-8", 1254},
        {"az_AZ.UTF-8", 1254},
        {"uz_UZ.UTF-8", 1254},
        {"uz_UZ.UTF-8@cyrillic", 1251},
        {"he_IL.UTF-8", 1255},
        {"ar_EG.UTF-8", 1256},
        {"fa_IR.UTF-8", 1256},
        {"ur_PK.UTF-8", 1256},
        {"et_EE.UTF-8", 1257},
        {"lt_LT.UTF-8", 1257},
        {"lv_LV.UTF-8", 1257},
        {"vi_VN.UTF-8", 1258},
        {"th_TH.UTF-8", 874},
        {"ja_JP.UTF-8", 932},
        {"ja_JP.eucJP", 932},
        {"zh_CN.UTF-8", 936},
        {"zh_CN.GB18030", 936},
        {"zh_SG.UTF-8", 936},
        {"ko_KR.EUC-KR", 949},
        {"zh_TW.UTF-8", 950},
        {"zh_HK.UTF-8", 950},
        {"zh_MO.UTF-8", 950},
        {"RU_RU.UTF-8", 1251},
        // One of each other language whose ANSI code page is not Windows-1252,
        // and the two scripts of Serbian and Uzbek without a territory.
        {"sq_AL.UTF-8", 1250},
        {"bs_BA.UTF-8", 1250},
        {"tk_TM.UTF-8", 1250},
        {"sr@latin", 1250},
        {"kk_KZ.UTF-8", 1251},
        {"ky_KG.UTF-8", 1251},
        {"tt_RU.UTF-8", 1251},
        {"mn_MN.UTF-8", 1251},
        {"ba_RU.UTF-8", 1251},
        {"tg_TJ.UTF-8", 1251},
        {"sah_RU.UTF-8", 1251},
        {"uz@cyrillic", 1251},
        {"iw_IL.UTF-8", 1255},
        {"ug_CN.UTF-8", 1256},
        {"ckb_IQ.UTF-8", 1256},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shared::CodePageOfLocale(c.locale), c.page) << c.locale;
}

// The environment of the process for the length of a test.
class Environment {
public:
    Environment() {
        for (const char* name : Names) {
            const char* value = std::getenv(name);
            // The value is copied into a string because the pointer from getenv may not outlive a
            // later setenv. An unset variable is kept as nullopt, apart from one set to the empty
            // string, so that each can be put back as it was.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // Runs also when a failed ASSERT leaves the test early, so a changed locale does not reach the
    // tests that follow.
    ~Environment() {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i])
                ::setenv(Names[i], saved_[i]->c_str(), 1);
            else
                ::unsetenv(Names[i]);
        }
    }
    // A null argument removes the variable and "" sets it to an empty value; the cases below need
    // both states.
    void Set(const char* lcAll, const char* lcCtype, const char* lang) {
        const char* values[] = {lcAll, lcCtype, lang};
        for (std::size_t i = 0; i < 3; ++i) {
            if (values[i])
                ::setenv(Names[i], values[i], 1);
            else
                ::unsetenv(Names[i]);
        }
    }

private:
    // The order is shared by saved_ and by the values array in Set, which are matched to these
    // names by index alone. It is also the order of precedence, the strongest first.
    static constexpr const char* Names[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

TEST(CodePage, ChosenFromTheFirstLocaleVariableSet) {
    Environment env;
    // UseSystemCodePage changes the page of the whole process, and the loop ends with another page
    // in force. The next test expects 1252, so the change has to end with this scope.
    ScopedCodePage restore(1252);
    struct Case {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        int page;
    };
    // An empty variable is passed over like an unset one: with LC_ALL empty, LC_CTYPE gives 932.
    // "C" is a value and ends the search, so the Russian names after it are not looked at and the
    // page is 1252.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 1252},
        {"ru_RU.UTF-8", "ja_JP.UTF-8", "el_GR.UTF-8", 1251},
        {"", "ja_JP.UTF-8", "el_GR.UTF-8", 932},
        {nullptr, "", "el_GR.UTF-8", 1253},
        {"C", "ru_RU.UTF-8", "ru_RU.UTF-8", 1252},
    };
    for (const Case& c : cases) {
        env.Set(c.lcAll, c.lcCtype, c.lang);
        // The returned number and the number then in force are checked separately, since a right
        // answer could be returned without being put in force.
        EXPECT_EQ(shared::UseSystemCodePage(), c.page) << shared::LocaleOfEnvironment();
        EXPECT_EQ(shared::CodePageNumber(), c.page);
    }
    env.Set("ru_RU.UTF-8", nullptr, nullptr);
    shared::UseSystemCodePage();
    EXPECT_EQ(shared::CodePageName(), "Windows-1251");
    EXPECT_EQ(shared::CannotHold("the name"),
              "the name holds a character that Windows-1251 cannot hold");
}

TEST(CodePage, Windows1252IsInForceFirstAndUnknownNumbersChangeNothing) {
    EXPECT_EQ(shared::CodePageNumber(), 1252);
    EXPECT_EQ(shared::CodePageName(), "Windows-1252");
    // The number is read again after both refusals, because a refused page must leave the one
    // before it in force.
    EXPECT_FALSE(shared::UseCodePage(65001));
    EXPECT_FALSE(shared::UseCodePage(0));
    EXPECT_EQ(shared::CodePageNumber(), 1252);
}

TEST(CodePage, Windows1252EveryByteRoundTrips) {
    // The string holds the zero byte as well, so both conversions must go by the length of the
    // string and not stop at a terminator.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    auto back = shared::Utf8ToCodePage(shared::CodePageToUtf8(all));
    // ASSERT and not EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(CodePage, Windows1252MapsTheHighRangeAndRefusesWhatItCannotHold) {
    EXPECT_EQ(shared::CodePageToUtf8("\x80"), "\xE2\x82\xAC");         // euro sign
    EXPECT_EQ(shared::CodePageToUtf8("\x81\x8D"), "\xC2\x81\xC2\x8D"); // undefined: C1
    EXPECT_EQ(shared::Utf8ToCodePage("\xC3\xA9").value(), "\xE9");     // e acute
    // Two kinds of refusal: the snowman and the Cyrillic letter are well-formed UTF-8 that the
    // page lacks, while the other two are malformed. C0 AF would decode to 2F, a slash, which has
    // to be spelled in one byte.
    EXPECT_FALSE(shared::Utf8ToCodePage("\xE2\x98\x83").has_value());  // snowman
    EXPECT_FALSE(shared::Utf8ToCodePage("\xC3").has_value());          // cut short
    EXPECT_FALSE(shared::Utf8ToCodePage("\xC0\xAF").has_value());      // overlong
    EXPECT_FALSE(shared::Utf8ToCodePage("\xD0\x9F").has_value());      // Cyrillic Pe
}

// Each code page with a text of its own script: the bytes it is stored as,
// and back.
TEST(CodePage, TextsOfEachScriptRoundTrip) {
    struct Case {
        int page;
        std::string utf8;
        std::string bytes;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: "\xAC5"
    // would be one escape. The double-byte cases include second halves in the ASCII range, such as
    // 96 7B and C1 63, and characters that take a single byte, such as B1 in 932 and 80 in 936.
    const Case cases[] = {
        {1250, "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD",
         "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD"},
        {1251, "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0 \xD0\x81\xD0\xB6",
         "\xCF\xE0\xEF\xEA\xE0 \xA8\xE6"},
        {1252,
         "Caf\xC3\xA9 \xE2\x82\xAC"
         "5",
         "Caf\xE9 \x80"
         "5"},
        {1253, "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1", "\xD9\xEC\xDD\xE3\xE1"},
        {1254, "\xC5\x9Eo\xC4\x9Fuk \xC4\xB1\xC4\xB0", "\xDEo\xF0uk \xFD\xDD"},
        {1255, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xF9\xEC\xE5\xED"},
        {1256, "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", "\xD3\xE1\xC7\xE3"},
        {1257, "\xC4\x85\xC5\xBEuolas", "\xE0\xFEuolas"},
        {1258, "Vi\xC3\xAA\xCC\xA3t", "Vi\xEA\xF2t"}, // e circumflex, then the dot below
        {874, "\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2", "\xE4\xB7\xC2"},
        {932, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E ABC \xEF\xBD\xB1",
         "\x93\xFA\x96\x7B\x8C\xEA ABC \xB1"},
        {936, "\xE7\xAE\x80\xE4\xBD\x93 \xE2\x82\xAC", "\xBC\xF2\xCC\xE5 \x80"},
        {949, "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", "\xC7\xD1\xB1\xB9\xBE\xEE"},
        {950, "\xE7\xB9\x81\xE9\xAB\x94", "\xC1\x63\xC5\xE9"},
    };
    for (const Case& c : cases) {
        ScopedCodePage page(c.page);
        // Without this check a page that failed to come into force would have its text compared
        // under some other page.
        ASSERT_TRUE(page.Ok()) << c.page;
        EXPECT_EQ(shared::Utf8ToCodePage(c.utf8), std::optional<std::string>(c.bytes)) << c.page;
        EXPECT_EQ(shared::CodePageToUtf8(c.bytes), c.utf8) << c.page;
    }
}

// Every byte string of one or two bytes converts to text and back to itself,
// whatever the code page makes of it; a double-byte code page that spells
// one character two ways gives back the same text.
TEST(CodePage, EveryByteAndPairRoundTripsInEveryCodePage) {
    for (int number : AllPages) {
        ScopedCodePage page(number);
        ASSERT_TRUE(page.Ok()) << number;
        // 0x81 is a lead byte in each of the four double-byte pages listed and in none of the
        // others, so this one byte tells the two kinds apart.
        const bool doubleByte = shared::IsLeadByte(0x81);
        int failures = 0;
        // Each page tries up to 256 × 257 strings. Both loops stop at five failures, so a broken
        // table does not flood the output.
        for (int a = 0; a < 256 && failures < 5; ++a) {
            // The pass with b at -1 tests the byte alone; the passes from 0 on test it as the
            // first of two.
            for (int b = -1; b < 256 && failures < 5; ++b) {
                std::string bytes(1, static_cast<char>(a));
                if (b >= 0)
                    bytes += static_cast<char>(b);
                const std::string text = shared::CodePageToUtf8(bytes);
                std::optional<std::string> back = shared::Utf8ToCodePage(text);
                // A pair in a double-byte page is compared as text, since two pairs can mean one
                // character: 932 has U+2252 at both 81 E0 and 87 90, and only one of them can come
                // back. Single bytes, and everything in single-byte pages, must return as the same
                // bytes.
                const bool same =
                    back &&
                    (doubleByte && b >= 0 ? shared::CodePageToUtf8(*back) == text : *back == bytes);
                if (!same) {
                    ++failures;
                    // The page is written before std::hex and so stays decimal. A single byte,
                    // with b at -1, shows ffffffff as its second value.
                    ADD_FAILURE() << number << ": " << std::hex << a << " " << b;
                }
            }
        }
    }
}

TEST(CodePage, UndefinedBytesAndBrokenPairsStandForThemselves) {
    struct Case {
        int page;
        std::string bytes;
        std::string utf8;
    };
    // A byte without a character becomes the C1 control of the same number, as 98 becomes U+0098,
    // or U+F800 plus the byte, as AA becomes U+F8AA. A broken pair is taken byte by byte, so the
    // space after 81 and the A after FF survive as themselves.
    const Case cases[] = {
        {1253, "\xAA", "\xEF\xA2\xAA"},                // undefined in Greek: U+F8AA
        {1251, "\x98", "\xC2\x98"},                    // undefined in Cyrillic: C1
        {932, "\x81", "\xC2\x81"},                     // a first half at the end
        {932, "\x81 ", "\xC2\x81 "},                   // a first half before a space
        {932, "\xA0", "\xEF\xA2\xA0"},                 // no character
        {949, "\xA2\xE8", "\xEF\xA2\xA2\xEF\xA3\xA8"}, // a pair Korean does not define
        {950, "\xFF\x41",
         "\xEF\xA3\xBF"
         "A"},
    };
    for (const Case& c : cases) {
        ScopedCodePage page(c.page);
        EXPECT_EQ(shared::CodePageToUtf8(c.bytes), c.utf8) << c.page;
        EXPECT_EQ(shared::Utf8ToCodePage(c.utf8), std::optional<std::string>(c.bytes)) << c.page;
    }
    // A stand-in is taken only for a byte that is no character of its own.
    ScopedCodePage cyrillic(1251);
    // Taking U+0080 as byte 80 would bring the text back as U+0402, a different character.
    EXPECT_FALSE(shared::Utf8ToCodePage("\xC2\x80").has_value()); // 0x80 is a letter there
}

TEST(CodePage, RefusesWhatTheCodePageCannotHold) {
    struct Case {
        int page;
        std::string utf8;
    };
    // The empty result does not tell a character the page lacks from malformed UTF-8, such as the
    // 950 and 1258 cases. The first kind depends on the page: D0 9F is refused in 1253 but stored
    // as CF in 1251.
    const Case cases[] = {
        {1251, "\xCE\xA9"},        // Greek in Cyrillic
        {1251, "\xE6\x97\xA5"},    // Japanese in Cyrillic
        {1253, "\xD0\x9F"},        // Cyrillic in Greek
        {932, "\xED\x95\x9C"},     // Korean in Japanese
        {936, "\xE2\x98\x83"},     // a snowman
        {949, "\xF0\x9F\x98\x80"}, // beyond the first plane
        {950, "\xC3"},             // not UTF-8
        {1258, "\xED\xA0\x80"},    // a surrogate
        {874, "\xEF\xA3\x81"},     // the stand-in of a byte that is a letter there
    };
    for (const Case& c : cases) {
        ScopedCodePage page(c.page);
        EXPECT_FALSE(shared::Utf8ToCodePage(c.utf8).has_value()) << c.page;
    }
}

// A message from UTF-8 (a server's, the secret service's) in the code page:
// what it holds as itself, the rest by its code.
TEST(CodePage, AMessageTextNamesWhatTheCodePageCannotHold) {
    // Unlike Utf8ToCodePage, MessageText always has something to show. D0 96 is U+0416, which 1251
    // stores as C6 and 1252 spells out as the six characters U+0416. A sequence cut short is
    // spelled as U+FFFD, and the text around it is kept.
    struct Case {
        int page;
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {1252, "plain", "plain"},
        {1252,
         "\xE2\x80\x9C"
         "dbus-launch\xE2\x80\x9D",
         "\x93"
         "dbus-launch\x94"},
        {1252, "\xD0\x96UK", "U+0416UK"},
        {1251, "\xD0\x96UK", "\xC6UK"},
        {1252, "a\xC3", "aU+FFFD"},
    };
    for (const Case& c : cases) {
        ScopedCodePage page(c.page);
        EXPECT_EQ(shared::MessageText(c.utf8), c.bytes) << c.utf8;
    }
}

TEST(CodePage, OnlyDoubleByteCodePagesHaveLeadBytes) {
    struct Case {
        int page;
        std::vector<int> leads;
        std::vector<int> others;
    };
    // The values sit at the edges of the lead ranges. In 932 there are two ranges, 81 to 9F and E0
    // to FC, with single-byte characters such as B1 between them; the other three run from 81 to
    // FE, so 80 and FF fall just outside.
    const Case cases[] = {
        {1252, {}, {0x81, 0xE0, 0xFE}},
        {1251, {}, {0x81, 0xE0, 0xFE}},
        {932, {0x81, 0x9F, 0xE0, 0xFC}, {0x41, 0x80, 0xA0, 0xB1, 0xDF, 0xFD}},
        {936, {0x81, 0xB0, 0xFE}, {0x41, 0x80, 0xFF}},
        {949, {0x81, 0xB0, 0xFE}, {0x41, 0x80, 0xFF}},
        {950, {0x81, 0xA4, 0xFE}, {0x41, 0x80, 0xFF}},
    };
    for (const Case& c : cases) {
        ScopedCodePage page(c.page);
        for (int b : c.leads)
            EXPECT_TRUE(shared::IsLeadByte(static_cast<unsigned char>(b))) << c.page << " " << b;
        for (int b : c.others)
            EXPECT_FALSE(shared::IsLeadByte(static_cast<unsigned char>(b))) << c.page << " " << b;
    }
}

} // namespace
