// qln and its parts: the commands that need Qt run in programs beside qln,
// which alone load it.
#include "store/listformat.h"
#include "support/process.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessOutcome;
using testsupport::RunProgram;

// The shared libraries a program loads, as the dynamic loader lists them.
std::string LoadedLibraries(const std::string& program) {
    // With this variable set, glibc's loader prints the libraries it resolves, indirect ones
    // included, and exits before main, so the program needs no arguments here.
    const ProcessOutcome o = RunProgram({program}, {"LD_TRACE_LOADED_OBJECTS=1"});
    // A failed run could print nothing, and the search for an absent libQt6 would then pass on
    // empty text.
    EXPECT_EQ(o.status, 0) << o.err;
    return o.out;
}

TEST(QlnParts, OnlyThePartsLoadQt) {
    // The bare prefix matches any Qt 6 library, libQt6Core as much as libQt6Gui.
    EXPECT_EQ(LoadedLibraries(QLN_PATH).find("libQt6"), std::string::npos)
        << LoadedLibraries(QLN_PATH);
    const fs::path folder = fs::path(QLN_PATH).parent_path();
    EXPECT_NE(LoadedLibraries((folder / "qln-print").string()).find("libQt6Gui"),
              std::string::npos);
    EXPECT_NE(LoadedLibraries((folder / "qln-sync").string()).find("libQt6Network"),
              std::string::npos);
}

TEST(QlnParts, AMissingPartIsNamedAndTheOtherCommandsRun) {
    testsupport::TempDir dir;
    const std::string qln = dir.File("qln");
    // Only qln is copied, so the folder it runs from holds no qln-print; the message expected
    // below names that very path.
    fs::copy_file(QLN_PATH, qln);
    const std::string list = dir.File("l.qln");
    testsupport::WriteBytes(list, store::BlankFileImage());

    const ProcessOutcome print = RunProgram({qln, "print", list, dir.File("d.pdf")});
    EXPECT_EQ(print.status, 2);
    EXPECT_EQ(print.out, "");
    EXPECT_EQ(print.err, "qln: cannot start " + dir.File("qln-print") +
                             ", which print needs: No such file or directory\n");
    // The words are checked before the part is looked for.
    EXPECT_EQ(RunProgram({qln, "print", list}).err,
              "qln: wrong number of arguments for print; expected FILE PDF\n");
    // The range of an option's value is checked before the part is looked for too, so 9 is refused
    // here with qln-print absent.
    EXPECT_EQ(RunProgram({qln, "print", list, dir.File("d.pdf"), "--columns", "9"}).err,
              "qln: --columns takes a number from 1 to 6, not \"9\"\n");
    EXPECT_EQ(RunProgram({qln, "print", "--help"}).status, 0);
    const ProcessOutcome check = RunProgram({qln, "check", list});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, "ok\n");
    // The failed prints leave neither d.pdf nor a scratch file behind.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"l.qln", "qln"}));
}

} // namespace
