/*
 * Checks the reading, writing and appending of the list catalogue, a text file of two lines per
 * entry, against exact bytes and exact entries. Parsing is tried on strings alone; the other
 * operations run on a file in a fresh temporary folder. Most of those tests put known bytes on the
 * disk, call one catalogue function, then compare the file with what it should hold and the folder
 * with the names it should list. The folder listing matters as much as the bytes, since it shows a
 * scratch file left behind by a refused or failed change. Two helpers change the conditions around
 * a call: one makes a chosen file step fail, the other limits the memory it may use.
 */
#include "catalogue/cataloguefile.h"

#include "platform/files.h"
#include "shared/textfile.h"
#include "support/filefaults.h"
#include "support/limitedmemory.h"
#include "support/referencefiles.h"
#include "support/scopedcodepage.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using catalogue::CatalogueEntry;
using catalogue::ListCatalogue;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Gives each test an empty folder and the path of a catalogue that does not exist yet; a test that
// needs one writes it first. The folder is declared before the path because members are
// initialised in that order and the path is built from the folder.
class CatalogueFile : public ::testing::Test {
protected:
    // A test that leaves early, by an ASSERT or an unexpected exception, could otherwise leave a
    // failing step set for the test after it.
    void TearDown() override { testsupport::ResetSteps(); }
    TempDir dir;
    std::string path = catalogue::CataloguePath(dir.Path());
};

// Lines end at CR LF and are taken in pairs, name then location. The CR LF at the very end closes
// the last line and opens no new one, so "A\r\na.qln\r\n\r\n" has three lines: A, a.qln and an
// empty one, which becomes the name of a second entry without location.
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
    // The trailing space must survive, and the empty name must still take up a line: without its
    // bare CR LF, x.qln would be read as a name.
    const ListCatalogue entries = {{"Home ", "/a/home.qln"}, {"", "x.qln"}};
    catalogue::WriteCatalogue(path, entries);
    EXPECT_EQ(ReadBytes(path), "Home \r\n/a/home.qln\r\n\r\nx.qln\r\n");
    EXPECT_EQ(catalogue::ReadCatalogue(path), entries);

    // A catalogue without entries is a file of zero bytes, not a blank line, which would read back
    // as one empty entry.
    catalogue::WriteCatalogue(path, {});
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_EQ(catalogue::ReadCatalogue(path), ListCatalogue{});
}

// The new entry follows the entries the file holds, whatever state its last
// line is in; the entries before it read back as they did.
// The reference catalogue of tests/data, written line by line from the
// format: it reads as the entries below, they write as its bytes, and an
// append gives the checked-in result.
TEST_F(CatalogueFile, TheReferenceCatalogueReadsAndWritesAsItsLines) {
    // The accented letters are single bytes above 0x7F. They must pass through reading, writing
    // and appending unchanged, with no conversion to another encoding.
    const ListCatalogue entries = {{"Home", "/home/user/lists/home.qln"},
                                   {"Work & Friends", "/srv/shared/lists/work.qln"},
                                   {"Caf\xE9 du Nord", "/home/user/lists/caf\xE9.qln"}};
    const std::string reference = ReadBytes(testsupport::ReferencePath("ListDefs.dat"));
    WriteBytes(path, reference);
    EXPECT_EQ(catalogue::ReadCatalogue(path), entries);
    catalogue::WriteCatalogue(path, entries);
    EXPECT_EQ(ReadBytes(path), reference);
    catalogue::AppendCatalogueEntry(path, "Z\xFCrich", "/home/user/lists/z\xFCrich.qln");
    EXPECT_EQ(ReadBytes(path), ReadBytes(testsupport::ReferencePath("ListDefs-appended.dat")));
}

// An append has to complete the old text before it adds its own two lines. For "A\r\n" it writes
// an empty location line first, or B would become the location of A. A last line without its CR LF
// gets one, and an end mark is dropped with the junk behind it, because an entry placed after the
// mark would never be read.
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
        // The old entries as the parser sees them are the expectation, so the append may tidy the
        // bytes but not change what they mean.
        ListCatalogue expected = catalogue::ParseCatalogue(c.before);
        expected.push_back({"B", "b.qln"});
        catalogue::AppendCatalogueEntry(path, "B", "b.qln");
        EXPECT_EQ(ReadBytes(path), c.after) << c.what;
        EXPECT_EQ(catalogue::ReadCatalogue(path), expected) << c.what;
    }
}

// Neither call takes a missing catalogue for an empty one. The append's error must name the path,
// and the empty folder shows that no catalogue and no scratch file was made.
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

// A rename over a file needs write permission on the folder, not on the file, so the mode 0444
// would not by itself stop a replacement done that way. Both writers must still refuse, while
// reading goes on working.
TEST_F(CatalogueFile, ReadOnlyFileIsNotChanged) {
    const std::string old = "A\r\na.qln\r\n";
    WriteBytes(path, old);
    ::chmod(path.c_str(), 0444);
    EXPECT_THROW(catalogue::WriteCatalogue(path, {{"B", "b"}}), platform::FileError);
    EXPECT_THROW(catalogue::AppendCatalogueEntry(path, "B", "b"), platform::FileError);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(catalogue::ReadCatalogue(path), (ListCatalogue{{"A", "a.qln"}}));
}

// Each change is repeated with its first file step failing, then its second, and so on until a run
// gets through. If a change had five steps, runs 1 to 5 would throw and run 6 would succeed. After
// each throw the old bytes must be there and nothing else in the folder.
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
        // Written once per change, not once per step: each failed run must leave these bytes for
        // the next. An append that threw but had taken effect would show up here as a second B.
        WriteBytes(path, old);
        for (int step = 1;; ++step) {
            // Bounds the loop, which would otherwise never end if a change failed at every step.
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
            // Success at step 1 would mean that no failure was ever injected, and the checks above
            // had not run at all.
            EXPECT_GT(step, 1) << change.what << ": no step failed";
            break;
        }
        // The final reads and the next change must start with no failing step set.
        testsupport::ResetSteps();
        EXPECT_EQ(ReadBytes(path), change.result) << change.what;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"ListDefs.dat"}) << change.what;
    }
}

// A pasted line break in a name or location would split the catalogue, and
// 0x1A would end it there: the writer refuses them, names the text, and
// writes nothing, not even a scratch file.
TEST_F(CatalogueFile, ALineBreakOrEndMarkInAnEntryIsRefusedAndNothingWritten) {
    const std::string old = "A\r\na.qln\r\n";
    struct Case {
        CatalogueEntry entry;
        std::string message;
    };
    // The breaks stand at the start, in the middle and at the end of the text, and a lone CR or a
    // lone LF counts as much as the pair. The message says whether the name or the location is at
    // fault and quotes it unchanged.
    const Case cases[] = {
        {{"Home\r\nWork", "h.qln"},
         "The list name \"Home\r\nWork\" holds a line break, which the list catalogue cannot "
         "hold"},
        {{"Home\n", "h.qln"},
         "The list name \"Home\n\" holds a line break, which the list catalogue cannot hold"},
        {{"\rHome", "h.qln"},
         "The list name \"\rHome\" holds a line break, which the list catalogue cannot hold"},
        {{"Home", "/lists/\nh.qln"},
         "The list location \"/lists/\nh.qln\" holds a line break, which the list catalogue "
         "cannot hold"},
        {{"Home", "h.qln\r"},
         "The list location \"h.qln\r\" holds a line break, which the list catalogue cannot "
         "hold"},
        {{"Ho\x1Ame", "h.qln"},
         "The list name \"Ho\x1Ame\" holds the end-of-file mark 0x1A, which the list catalogue "
         "cannot hold"},
        {{"Home", "h\x1A.qln"},
         "The list location \"h\x1A.qln\" holds the end-of-file mark 0x1A, which the list "
         "catalogue cannot hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        WriteBytes(path, old);
        try {
            catalogue::AppendCatalogueEntry(path, c.entry.name, c.entry.location);
            ADD_FAILURE() << "append wrote the entry";
        } catch (const catalogue::EntryRefused& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.Kind(), shared::ErrorKind::InvalidInput);
        }
        try {
            // The bad entry comes second, so a writer that checked each entry only as it wrote it
            // would already have put the first one out.
            catalogue::WriteCatalogue(path, {{"A", "a.qln"}, c.entry});
            ADD_FAILURE() << "write wrote the entry";
        } catch (const catalogue::EntryRefused& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(ReadBytes(path), old);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"ListDefs.dat"});
    }
    // An entry read with a lone LF in its line is refused as well when the
    // catalogue is written again.
    const std::string withLf = old + "B\nC\r\nb.qln\r\n";
    WriteBytes(path, withLf);
    EXPECT_THROW(catalogue::AppendCatalogueEntry(path, "D", "d.qln"), catalogue::EntryRefused);
    EXPECT_EQ(ReadBytes(path), withLf);
    // Other control bytes are ordinary.
    catalogue::WriteCatalogue(path, {{"A\tB\x01", "\x7F"}});
    EXPECT_EQ(ReadBytes(path), "A\tB\x01\r\n\x7F\r\n");
}

// No line of the catalogue may be longer than a path can be; a longer one is
// refused by its number, and nothing is written.
TEST_F(CatalogueFile, ALineLongerThanAPathIsRefused) {
    // The longest line allowed, its CR LF not counted; one more byte is too many.
    const std::string longest(shared::MaxTextLineLength, 'p');
    WriteBytes(path, "A\r\n" + longest + "\r\n");
    EXPECT_EQ(catalogue::ReadCatalogue(path), (ListCatalogue{{"A", longest}}));

    const std::string old = "A\r\na.qln\r\nB\r\n" + longest + "p\r\nC\r\nc.qln\r\n";
    WriteBytes(path, old);
    const std::string message =
        "Cannot read file \"" + path + "\": line 4 is longer than a path can be (4095 bytes)";
    try {
        catalogue::ReadCatalogue(path);
        FAIL() << "a line of 4096 bytes was taken";
    } catch (const platform::FileError& e) {
        EXPECT_EQ(std::string(e.what()), message);
        // Text that is already in the file makes it corrupt, whereas an entry handed to the writer
        // with a bad byte is invalid input.
        EXPECT_EQ(e.Kind(), shared::ErrorKind::Corrupt);
    }
    EXPECT_THROW(catalogue::AppendCatalogueEntry(path, "D", "d.qln"), platform::FileError);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"ListDefs.dat"});
}

// A hole of zeros is one endless line: refused at the bound, in a memory that
// does not grow with the file; an end-of-file mark before it ends the read.
TEST_F(CatalogueFile, ASparseFileIsReadInBoundedMemory) {
    // The read may use 16 MiB beyond its start, while the file is 3 GiB long, so loading it whole
    // cannot succeed.
    const std::size_t extra = 16u << 20;
    testsupport::MakeSparseFile(path, "A\r\na.qln\r\n\x1A", 3ull << 30);
    EXPECT_EQ(testsupport::RunInLimitedMemory(
                  [this] {
                      // The outcome comes back as text, "ok" or the message of the exception, so a
                      // mismatch is reported by throwing.
                      if (catalogue::ReadCatalogue(path) != ListCatalogue{{"A", "a.qln"}})
                          throw std::runtime_error("other entries");
                  },
                  extra),
              "ok");

    testsupport::MakeSparseFile(path, "A\r\na.qln\r\n", 3ull << 30);
    EXPECT_EQ(testsupport::RunInLimitedMemory([this] { catalogue::ReadCatalogue(path); }, extra),
              "Cannot read file \"" + path +
                  "\": line 3 is longer than a path can be (4095 bytes)");
    EXPECT_EQ(testsupport::RunInLimitedMemory(
                  [this] { catalogue::AppendCatalogueEntry(path, "B", "b.qln"); }, extra),
              "Cannot read file \"" + path +
                  "\": line 3 is longer than a path can be (4095 bytes)");
    // Size and folder listing stand in for a comparison of bytes, which would mean loading all 3
    // GiB.
    EXPECT_EQ(platform::FileSize(path), 3ull << 30);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"ListDefs.dat"});
}

// Many entries over many blocks read back as written, and an append writes
// them all again with the new one after them.
TEST_F(CatalogueFile, ALargeCatalogueReadsAndAppendsWhole) {
    // The entries take 40 to 50 bytes each as the numbers grow, nearly 10 million bytes in all, so
    // line ends fall at shifting places against the borders of the blocks read.
    ListCatalogue entries;
    for (int i = 0; i < 200000; ++i)
        entries.push_back({"List " + std::to_string(i),
                           "/home/someone/lists/list-" + std::to_string(i) + ".qln"});
    const std::string bytes = catalogue::EncodeCatalogue(entries);
    WriteBytes(path, bytes);
    EXPECT_EQ(catalogue::ReadCatalogue(path), entries);
    catalogue::AppendCatalogueEntry(path, "Last", "last.qln");
    EXPECT_EQ(ReadBytes(path), bytes + "Last\r\nlast.qln\r\n");
}

// Under a Russian locale the application folder "Папка" and a list "Список"
// are texts of Windows-1251 inside, and their own names on the disk.
TEST(CatalogueCodePage, ACyrillicFolderAndFileNameThroughTheFileLayer) {
    testsupport::ScopedCodePage russian(1251);
    ASSERT_TRUE(russian.Ok());
    TempDir dir;
    // The same folder is spelled twice: here in UTF-8, as the disk has it, and below in
    // Windows-1251, as the program holds it. Only the UTF-8 one is created, so a file call that
    // passed the program's bytes on unconverted would find no folder.
    const std::string folderOnDisk = dir.File("\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0/");
    ASSERT_EQ(::mkdir(folderOnDisk.c_str(), 0700), 0);
    const std::string appDir = dir.File("\xCF\xE0\xEF\xEA\xE0/");
    const std::string list = appDir + "\xD1\xEF\xE8\xF1\xEE\xEA.qln";
    const std::string listOnDisk =
        folderOnDisk + "\xD0\xA1\xD0\xBF\xD0\xB8\xD1\x81\xD0\xBE\xD0\xBA.qln";
    const ListCatalogue entries = {{"\xD1\xEF\xE8\xF1\xEE\xEA", list}};

    const std::string path = catalogue::CataloguePath(appDir);
    // The append needs an existing catalogue, so an empty one is made first.
    platform::CreateNewFile(path, "");
    EXPECT_TRUE(testsupport::Exists(folderOnDisk + "ListDefs.dat"));
    catalogue::AppendCatalogueEntry(path, entries[0].name, entries[0].location);
    // Only file names are converted. The text inside the catalogue stays in Windows-1251, the
    // location included.
    EXPECT_EQ(ReadBytes(folderOnDisk + "ListDefs.dat"), entries[0].name + "\r\n" + list + "\r\n");
    EXPECT_EQ(catalogue::ReadCatalogue(path), entries);

    platform::ReplaceFile(list, "list");
    EXPECT_TRUE(platform::FileExists(list));
    EXPECT_EQ(ReadBytes(listOnDisk), "list");
    EXPECT_EQ(platform::FileSize(list), 4u);
    // The second path leaves the folder and enters it again, so comparing the two as text would
    // call them different files.
    EXPECT_TRUE(platform::SameFile(list, appDir + "../" + "\xCF\xE0\xEF\xEA\xE0/" +
                                             "\xD1\xEF\xE8\xF1\xEE\xEA.qln"));
    EXPECT_TRUE(platform::DeleteFile(list));
    EXPECT_FALSE(testsupport::Exists(listOnDisk));
}

} // namespace
