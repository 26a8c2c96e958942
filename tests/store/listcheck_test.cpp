/*
 * Checks the problems that CheckList reports for list files built in memory and written to a
 * temporary directory. Found writes the bytes, runs the check and shortens each message, so the
 * table can compare kinds of problem in the order they are reported.
 */
#include "store/listcheck.h"

#include "storefixture.h"

#include <gtest/gtest.h>

using namespace store;
using testsupport::ListImage;

namespace {
// The problems found, each shortened to its first words so that the cases
// name which problem, not its exact wording.
std::vector<std::string> Found(const std::string& bytes) {
    testsupport::TempDir dir;
    testsupport::WriteBytes(dir.File("l.qln"), bytes);
    std::vector<std::string> kinds;
    // Each message is cut at its first digit or quote, which leaves a beginning such as "Record ";
    // one with neither is kept whole, as substr takes npos as the rest.
    for (const auto& p : CheckList(dir.File("l.qln")))
        kinds.push_back(p.substr(0, p.find_first_of("0123456789\"")));
    return kinds;
}
} // namespace

TEST(CheckList, ReportsEveryProblemOfAListFile) {
    std::string staleIndex = ListImage({"ADAMS", "BAKER"});
    // The entry of B (66) starts at 18 + 8 * 66 = 546. Eight FF bytes make both its numbers -1,
    // which contradicts the BAKER at record 1.
    staleIndex.replace(18 + 8 * 'B', 8, std::string(8, '\xFF'));
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> found;
    } cases[] = {
        {"blank", BlankFileImage(), {}},
        {"sound", ListImage({"ADAMS", "ADAMS", "BAKER", " CLARK", "CLARKE"}), {}},
        {"short", std::string(2065, '\0'), {"The file is "}},
        {"partial record", ListImage({"ADAMS"}) + "xyz", {"A partial record of "}},
        {"out of order", ListImage({"BAKER", "ADAMS", "CLARK"}), {"Record "}},
        {"stale index", staleIndex, {"Letter index entry "}},
        {"two problems", staleIndex + "x", {"A partial record of ", "Letter index entry "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Found(c.bytes), c.found) << c.what;
}

TEST(CheckList, AMissingFileIsAProblem) {
    testsupport::TempDir dir;
    EXPECT_EQ(CheckList(dir.File("none.qln")).size(), 1u);
}
