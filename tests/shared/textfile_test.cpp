#include "shared/textfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Every line the reader gives until it says the file is at its end.
std::vector<std::string> LinesOf(shared::TextLineReader& reader) {
    std::vector<std::string> lines;
    while (!reader.AtEnd())
        lines.push_back(reader.ReadLine());
    return lines;
}

std::vector<std::string> AllLines(const std::string& content) {
    shared::TextLineReader reader(content);
    return LinesOf(reader);
}

struct LineCase {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
};

const std::vector<LineCase>& LineRuleCases() {
    static const std::vector<LineCase> cases = {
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
    return cases;
}

TEST(TextFile, LineRules) {
    for (const LineCase& c : LineRuleCases())
        EXPECT_EQ(AllLines(c.content), c.lines) << c.what;
}

// A source that gives the content a few bytes at a time, and counts what it
// was asked for.
struct PieceSource {
    std::string content;
    std::size_t piece;
    std::size_t given = 0;
    std::size_t largestAsk = 0;
    shared::ByteSource Source() {
        return [this](char* data, std::size_t n) {
            largestAsk = std::max(largestAsk, n);
            const std::size_t got = std::min({n, piece, content.size() - given});
            content.copy(data, got, given);
            given += got;
            return got;
        };
    }
};

// The rules hold wherever the blocks of the file end: between a CR and its
// LF, just before an end-of-file mark.
TEST(TextFile, LineRulesHoldWhateverPiecesTheBytesComeIn) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        for (const LineCase& c : LineRuleCases()) {
            PieceSource source{c.content, piece};
            shared::TextLineReader reader(source.Source(), shared::MaxTextLineLength);
            EXPECT_EQ(LinesOf(reader), c.lines) << c.what << ", " << piece << " at a time";
        }
    }
    // Whole blocks: a CR that ends one block and the LF that begins the next.
    const std::string longLine(64 * 1024 - 1, 'x');
    PieceSource source{longLine + "\r\nb\r" + std::string(64 * 1024 - 2, 'y') + "\x1A\r\nz",
                       std::string::npos};
    shared::TextLineReader reader(source.Source(), std::string::npos);
    EXPECT_EQ(LinesOf(reader),
              (std::vector<std::string>{longLine, "b", std::string(64 * 1024 - 2, 'y')}));
}

// A line longer than the bound is refused as soon as the reader has seen
// that much of it: a source without end is read only that far.
TEST(TextFile, ALineLongerThanTheBoundIsRefusedWithoutReadingOn) {
    PieceSource source{"abcde\r\nabcdef\r\nabc\r\n", 64};
    shared::TextLineReader reader(source.Source(), 5);
    EXPECT_EQ(reader.ReadLine(), "abcde");
    try {
        reader.ReadLine();
        FAIL() << "a line of 6 bytes was taken";
    } catch (const shared::LineTooLong& e) {
        EXPECT_EQ(e.LineNumber(), 2u);
        EXPECT_EQ(std::string(e.what()), "line 2 is longer than 5 bytes");
    }

    std::size_t given = 0;
    shared::TextLineReader endless(
        [&given](char* data, std::size_t n) {
            std::fill(data, data + n, '\0');
            given += n;
            return n;
        },
        shared::MaxTextLineLength);
    EXPECT_THROW(endless.ReadLine(), shared::LineTooLong);
    EXPECT_LE(given, std::size_t{64 * 1024});

    // A line of exactly the bound, split over blocks, is taken.
    PieceSource exact{std::string(shared::MaxTextLineLength, 'p') + "\r\n", 1000};
    shared::TextLineReader atBound(exact.Source(), shared::MaxTextLineLength);
    EXPECT_EQ(atBound.ReadLine().size(), shared::MaxTextLineLength);
    EXPECT_TRUE(atBound.AtEnd());
    EXPECT_LE(exact.largestAsk, std::size_t{64 * 1024});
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
