#include "shared/textfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Every line the reader gives until it says the file is at its end.
std::vector<std::string> AllLines(const std::string& content) {
    shared::TextLineReader reader(content);
    std::vector<std::string> lines;
    while (!reader.AtEnd())
        lines.push_back(reader.ReadLine());
    return lines;
}

TEST(TextFile, LineRules) {
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"CR LF ends a line", "a\r\nb\r\n", {"a", "b"}},
        {"CR alone ends a line", "a\rb\r", {"a", "b"}},
        {"last line without CR", "a\r\nb", {"a", "b"}},
        {"lone LF is part of the line", "a\nb\n", {"a\nb\n"}},
        {"only the first LF after a CR is skipped", "a\r\n\nb", {"a", "\nb"}},
        {"LF before CR stays", "a\n\rb", {"a\n", "b"}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"0x1A ends the file mid-line",
         "ab\x1A"
         "cd\r\nef\r\n",
         {"ab"}},
        {"0x1A right after a CR", "a\r\x1A\nb", {"a"}},
        {"0x1A first",
         "\x1A"
         "a\r\n",
         {}},
        {"other control bytes and NUL kept", "\t x\x00y \r\n"s, {"\t x\x00y "s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllLines(c.content), c.lines) << c.what;
}

TEST(TextFile, ReadingAtTheEndGivesEmptyLines) {
    shared::TextLineReader reader("a\r\n");
    EXPECT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.ReadLine(), "a");
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.ReadLine(), "");
    EXPECT_EQ(reader.ReadLine(), "");
    EXPECT_TRUE(reader.AtEnd());

    shared::TextLineReader marked("\x1A"
                                  "more");
    EXPECT_TRUE(marked.AtEnd());
    EXPECT_EQ(marked.ReadLine(), "");
}

TEST(TextFile, JoinEndsEveryLineWithCrLfAndReadsBack) {
    const std::vector<std::string> lines = {"one", "", " two "};
    EXPECT_EQ(shared::JoinTextLines(lines), "one\r\n\r\n two \r\n");
    EXPECT_EQ(shared::JoinTextLines({}), "");
    EXPECT_EQ(AllLines(shared::JoinTextLines(lines)), lines);
}

} // namespace
