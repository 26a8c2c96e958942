#include "catalogue/cataloguefile.h"

#include "platform/files.h"
#include "support/filefaults.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using catalogue::CatalogueEntry;
using catalogue::ListCatalogue;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

class CatalogueFile : public ::testing::Test {
protected:
    void TearDown() override { testsupport::ResetSteps(); }
    TempDir dir;
    std::string path = catalogue::CataloguePath(dir.Path());
};

TEST(CatalogueParse, EntriesByTheLineRules) {
    struct Case {
        const char* what;
        std::string content;
        ListCatalogue entries;
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"two entries",
         "Home\r\n/lists/home.qln\r\nWork\r\n/w.qln\r\n",
         {{"Home", "/lists/home.qln"}, {"Work", "/w.qln"}}},
        {"three lines: the second has no location",
         "A\r\na.qln\r\nB\r\n",
         {{"A", "a.qln"}, {"B", ""}}},
        {"last line without CR", "A\r\na.qln", {{"A", "a.qln"}}},
        {"one extra CR LF gives an empty entry", "A\r\na.qln\r\n\r\n", {{"A", "a.qln"}, {"", ""}}},
        {"LF-only lines are one name", "A\na.qln\nB\nb.qln\n", {{"A\na.qln\nB\nb.qln\n", ""}}},
        {"0x1A ends the catalogue",
         "A\r\na.qln\r\nB\x1A\r\nb.qln\r\nC\r\nc.qln\r\n",
         {{"A", "a.qln"}, {"B", ""}}},
        {"spaces are kept", "  Home \r\n /h.qln  \r\n", {{"  Home ", " /h.qln  "}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(catalogue::ParseCatalogue(c.content), c.entries) << c.what;
}

TEST(CatalogueParse, PathIsInTheApplicationFolder) {
    EXPECT_EQ(catalogue::CataloguePath("/opt/q/"), "/opt/q/ListDefs.dat");
}

TEST_F(CatalogueFile, WrittenEntriesAreTheirLinesWithCrLfAndReadBack) {
    const ListCatalogue entries = {{"Home ", "/a/home.qln"}, {"", "x.qln"}};
    catalogue::WriteCatalogue(path, entries);
    EXPECT_EQ(ReadBytes(path), "Home \r\n/a/home.qln\r\n\r\nx.qln\r\n");
    EXPECT_EQ(catalogue::ReadCatalogue(path), entries);

    catalogue::WriteCatalogue(path, {});
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_EQ(catalogue::ReadCatalogue(path), ListCatalogue{});
}

// The new entry follows the entries the file holds, whatever state its last
// line is in; the entries before it read back as they did.
TEST_F(CatalogueFile, AppendAddsOneEntryAfterTheOldOnes) {
    struct Case {
        const char* what;
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"empty file", "", "B\r\nb.qln\r\n"},
        {"two lines", "A\r\na.qln\r\n", "A\r\na.qln\r\nB\r\nb.qln\r\n"},
        {"last line without CR", "A\r\na.qln", "A\r\na.qln\r\nB\r\nb.qln\r\n"},
        {"a name without location", "A\r\n", "A\r\n\r\nB\r\nb.qln\r\n"},
        {"0x1A ends the old entries", "A\r\na.qln\r\n\x1Ajunk", "A\r\na.qln\r\nB\r\nb.qln\r\n"},
    };
    for (const Case& c : cases) {
        WriteBytes(path, c.before);
        ListCatalogue expected = catalogue::ParseCatalogue(c.before);
        expected.push_back({"B", "b.qln"});
        catalogue::AppendCatalogueEntry(path, "B", "b.qln");
        EXPECT_EQ(ReadBytes(path), c.after) << c.what;
        EXPECT_EQ(catalogue::ReadCatalogue(path), expected) << c.what;
    }
}

TEST_F(CatalogueFile, MissingFileFailsAndNothingIsCreated) {
    EXPECT_THROW(catalogue::ReadCatalogue(path), platform::FileError);
    try {
        catalogue::AppendCatalogueEntry(path, "A", "a.qln");
        FAIL() << "append to a missing catalogue succeeded";
    } catch (const platform::FileError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(CatalogueFile, ReadOnlyFileIsNotChanged) {
    const std::string old = "A\r\na.qln\r\n";
    WriteBytes(path, old);
    ::chmod(path.c_str(), 0444);
    EXPECT_THROW(catalogue::WriteCatalogue(path, {{"B", "b"}}), platform::FileError);
    EXPECT_THROW(catalogue::AppendCatalogueEntry(path, "B", "b"), platform::FileError);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(catalogue::ReadCatalogue(path), (ListCatalogue{{"A", "a.qln"}}));
}

TEST_F(CatalogueFile, FailureAtAnyStepLeavesTheOldFile) {
    const std::string old = "A\r\na.qln\r\n";
    struct Change {
        const char* what;
        void (*run)(const std::string& path);
        std::string result;
    };
    const Change changes[] = {
        {"write",
         [](const std::string& p) {
             catalogue::WriteCatalogue(p, {{"B", "b.qln"}});
         },
         "B\r\nb.qln\r\n"},
        {"append", [](const std::string& p) { catalogue::AppendCatalogueEntry(p, "B", "b.qln"); },
         old + "B\r\nb.qln\r\n"},
    };
    for (const Change& change : changes) {
        WriteBytes(path, old);
        for (int step = 1;; ++step) {
            ASSERT_LT(step, 100) << change.what << " never succeeds";
            testsupport::FailAtStep(step);
            try {
                change.run(path);
            } catch (const platform::FileError&) {
                EXPECT_EQ(ReadBytes(path), old) << change.what << ", step " << step;
                EXPECT_EQ(dir.Entries(), std::vector<std::string>{"ListDefs.dat"})
                    << change.what << ", step " << step;
                continue;
            }
            EXPECT_GT(step, 1) << change.what << ": no step failed";
            break;
        }
        testsupport::ResetSteps();
        EXPECT_EQ(ReadBytes(path), change.result) << change.what;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"ListDefs.dat"}) << change.what;
    }
}

} // namespace
