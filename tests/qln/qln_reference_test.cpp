// qln on the reference list of tests/data, written from the format's
// definition: its export is the checked-in CSV, and its add, delete and
// import write the checked-in results byte for byte.
#include "support/process.h"
#include "support/referencefiles.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::ReadBytes;
using testsupport::ReferencePath;

testsupport::ProcessOutcome Qln(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {QLN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProgram(argv, {"LC_ALL=C"});
}

TEST(QlnReference, ExportGivesTheReferenceCsv) {
    const auto o = Qln({"export", ReferencePath("reference.qln")});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, ReadBytes(ReferencePath("reference.csv")));
    // The piece after the last record is no listing, and check says so.
    const auto check = Qln({"check", ReferencePath("reference.qln")});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("A partial record"), std::string::npos) << check.out;
}

TEST(QlnReference, ChangesWriteTheReferenceResults) {
    struct Case {
        std::vector<std::string> args; // after the command, before the list file
        const char* command;
        const char* result;
    } cases[] = {
        {{"BAKER", "", "555-0199"}, "add", "reference-added.qln"},
        {{"3"}, "delete", "reference-deleted.qln"},
        // One row: the same as adding it.
        {{"{csv}"}, "import", "reference-added.qln"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        testsupport::TempDir dir;
        const std::string list = dir.File("list.qln");
        testsupport::WriteBytes(list, ReadBytes(ReferencePath("reference.qln")));
        testsupport::WriteBytes(dir.File("rows.csv"),
                                "name,type,phone,fax,address,website,email,notes\r\n"
                                "BAKER,,555-0199,,,,,\r\n");
        std::vector<std::string> args = {c.command, list};
        for (const std::string& a : c.args)
            args.push_back(a == "{csv}" ? dir.File("rows.csv") : a);
        const auto o = Qln(args);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(ReadBytes(list), ReadBytes(ReferencePath(c.result)));
    }
}

} // namespace
