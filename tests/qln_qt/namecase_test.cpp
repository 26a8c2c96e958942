// qln stores the names it imports in the capitals of the program's name
// edit: the Qt-free rule against Qt's own upper-case mapping, character by
// character.
#include "shared/codepage.h"
#include "shared/uppercase.h"
#include "support/scopedcodepage.h"

#include <QChar>
#include <QString>

#include <gtest/gtest.h>

namespace {

TEST(QlnNameCase, TheSimpleMappingIsQtsOnEveryCharacter) {
    for (char32_t c = 0; c <= 0xFFFF; ++c)
        ASSERT_EQ(shared::SimpleUpperCase(c), QChar(static_cast<char16_t>(c)).toUpper().unicode())
            << std::hex << static_cast<uint32_t>(c);
}

// The capital where the code page holds it, as the edits made it with Qt
// alone: QChar::toUpper, then the code page's test of the capital.
TEST(QlnNameCase, TheCapitalIsTheEditsInEveryCodePage) {
    for (int page : {1250, 1251, 1252, 1253, 1254, 1257, 932}) {
        testsupport::ScopedCodePage scoped(page);
        ASSERT_TRUE(scoped.Ok()) << page;
        for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const QChar qc(static_cast<char16_t>(c));
            const QChar up = qc.toUpper();
            const bool held = shared::Utf8ToCodePage(QString(up).toStdString()).has_value();
            const char32_t expected = up != qc && held ? up.unicode() : c;
            ASSERT_EQ(shared::CapitalInCodePage(c), expected)
                << "code page " << page << ", U+" << std::hex << static_cast<uint32_t>(c);
        }
    }
}

} // namespace
