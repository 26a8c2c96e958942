// qln search and qln reverse run as separate programs: the matches of the
// program's two searches as CSV rows with their record numbers.
#include "search/listsearch.h"
#include "store/listformat.h"
#include "support/listimage.h"
#include "support/process.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::RunProgram;

using testsupport::ListingOf;

// Runs the search and reverse commands on small lists built in a temporary folder and compares
// exit status and output. Matches come as CSV rows under this header, led by the listing's
// zero-based position in the list. A search without usable criteria is refused with nothing on
// standard output, and a list with more matches than the search limit is still printed in full.
const char* const Header = "record,name,type,phone,fax,address,website,email,notes\r\n";

TEST(QlnSearch, PrintsTheMatchesWithTheirNumbers) {
    testsupport::TempDir dir;
    const std::string list = dir.File("l.qln");
    // The listings are stored in Windows-1252, so \xC9 and \xE9 are single bytes here and become
    // two-byte UTF-8 sequences in the expected rows.
    testsupport::WriteBytes(
        list,
        testsupport::ListingsImage(
            {ListingOf({"BLACKSMITH ANN", "DOCTOR", "(123) 555-1234", "555-0000",
                        "1 Main St\r\nTown", "www.SHOP.com", "", "likes \"tea\", milk"}),
             ListingOf({"SMITH", "PLUMBER", "555-9876", "", "2 Main St Town", "shop.example"}),
             ListingOf({"SMITH JOHN", "DOCTOR", "(555) 123-4567", "", "Main St\r\nTown", "Shop"}),
             ListingOf({"\xC9TIENNE", "", "ABC-DEFG", "", "", "caf\xE9"})}));
    // Fields with a line break, comma or quote are quoted and inner quotes doubled; the line break
    // stays inside the field, so this one row spans two lines.
    const std::string ann = "0,BLACKSMITH ANN,DOCTOR,(123) 555-1234,555-0000,\"1 Main St\r\nTown\","
                            "www.SHOP.com,,\"likes \"\"tea\"\", milk\"\r\n";
    const std::string smith = "1,SMITH,PLUMBER,555-9876,,2 Main St Town,shop.example,,\r\n";
    const std::string john = "2,SMITH JOHN,DOCTOR,(555) 123-4567,,\"Main St\r\nTown\",Shop,,\r\n";
    // Criteria combine with "and", and an empty one is ignored. Search ignores the case of plain
    // letters but not of accented ones: \xC3\x89 finds no stored \xE9. A bare \n matches a stored
    // \r\n, but not the space in "2 Main St Town". Reverse looks in the phone only and keeps case
    // and leading spaces: " 555" is found in "(123) 555-1234" but not in "555-9876".
    struct Case {
        std::vector<std::string> args;
        std::string rows;
    } cases[] = {
        {{"search", list, "--name", "smi"}, ann + smith + john},
        {{"search", list, "--name=SMITH ", "--type", "doctor"}, ann + john},
        {{"search", list, "--website", "SHOP", "--name", ""}, ann + smith + john},
        {{"search", "--address", "St\nTown", list}, ann + john},
        {{"search", list, "--address", "St\r\nTown"}, ann + john},
        {{"search", list, "--website", "caf\xC3\x89"}, ""}, // É: only as it is
        {{"search", list, "--name", "\xC3\x89T"}, "3,\xC3\x89TIENNE,,ABC-DEFG,,,caf\xC3\xA9,,\r\n"},
        {{"reverse", list, "555"}, ann + smith + john},
        {{"reverse", list, " 555"}, ann},
        {{"reverse", list, "abc"}, ""},
        {{"reverse", list, "0000"}, ""}, // the fax is not searched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[2] + " " + c.args.back());
        std::vector<std::string> argv = {QLN_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The UTF-8 locale makes the program read its arguments and write its rows in UTF-8, which
        // the accented cases depend on.
        testsupport::ProcessOutcome o = RunProgram(argv, {"LC_ALL=C.UTF-8"});
        EXPECT_EQ(o.status, 0) << o.err;
        // A search without matches still succeeds and prints the header alone.
        EXPECT_EQ(o.out, Header + c.rows);
    }
}

TEST(QlnSearch, RefusesASearchForNothing) {
    testsupport::TempDir dir;
    const std::string list = dir.File("l.qln");
    testsupport::WriteBytes(list, testsupport::ListImage({"ADAMS"}));
    // Blank text counts as nothing to search for, even though a leading space matters beside other
    // characters. A missing list and a missing argument are refused in the same way.
    const std::vector<std::vector<std::string>> refused = {
        {"search", list},
        {"search", list, "--name", ""},
        {"reverse", list, "   "},
        {"reverse", list, ""},
        {"search", dir.File("missing.qln"), "--name", "A"},
        {"reverse", list},
    };
    for (const std::vector<std::string>& args : refused) {
        std::vector<std::string> argv = {QLN_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        testsupport::ProcessOutcome o = RunProgram(argv);
        EXPECT_EQ(o.status, 2) << args.size();
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err.rfind("qln: ", 0), 0u) << o.err;
    }
}

TEST(QlnSearch, PrintsEveryMatchBeyondTheDialogsLimit) {
    testsupport::TempDir dir;
    const std::string list = dir.File("l.qln");
    const int64_t n = search::MatchLimit + 5;
    std::vector<std::string> names;
    // Starting at 100000 keeps the numbers six digits wide, so the names ascend as text too.
    for (int64_t i = 0; i < n; ++i)
        names.push_back("N" + std::to_string(100000 + i));
    testsupport::WriteBytes(list, testsupport::ListImage(names));
    testsupport::ProcessOutcome o = RunProgram({QLN_PATH, "search", list, "--name", "n"});
    ASSERT_EQ(o.status, 0) << o.err;
    std::size_t rows = 0;
    for (char c : o.out)
        rows += c == '\n';
    // No listing holds a line break, so each \n ends one row; the extra one belongs to the header.
    EXPECT_EQ(rows, static_cast<std::size_t>(n) + 1);
    // The leading \r\n ties the number to the start of a row. Were n 105, the last row would begin
    // "104,N100104".
    EXPECT_NE(o.out.find("\r\n" + std::to_string(n - 1) + ",N" + std::to_string(100000 + n - 1)),
              std::string::npos);
}

} // namespace
