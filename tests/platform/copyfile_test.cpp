// The whole-file copy of Install List and the same-file test it relies on.
#include "platform/files.h"
#include "support/filefaults.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// Files "a" and "b" hold the same byte and must still differ, so the content cannot be what is
// compared. The other spellings reach "a" through a dot, a parent folder, a folder link back to
// the top and a second hard link. A missing file is the same as nothing, not even itself.
TEST(SameFile, ComparesTheFileNotThePath) {
    TempDir dir;
    WriteBytes(dir.File("a"), "x");
    WriteBytes(dir.File("b"), "x");
    fs::create_directory(dir.File("sub"));
    fs::create_directory_symlink(fs::path(dir.Path()), dir.File("sub/up"));
    fs::create_hard_link(dir.File("a"), dir.File("hard"));
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {dir.File("a"), dir.File("a"), true},
        {dir.File("a"), dir.Path() + "./a", true},
        {dir.File("a"), dir.File("sub/../a"), true},
        {dir.File("a"), dir.File("sub/up/a"), true},
        {dir.File("a"), dir.File("hard"), true},
        {dir.File("a"), dir.File("b"), false},
        {dir.File("a"), dir.File("missing"), false},
        {dir.File("missing"), dir.File("missing"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b);
        EXPECT_EQ(platform::SameFile(c.a, c.b), c.same);
    }
}

TEST(CopyFileReplacing, ReplacesTheTargetOnlyWithACompleteCopy) {
    TempDir dir;
    const std::string source = dir.File("source");
    const std::string target = dir.File("target");
    // 3 << 20 is 3,145,728 bytes against the target's 4, so a copy cut short could pass neither
    // for the old content nor for the new.
    WriteBytes(source, std::string(3 << 20, 's'));
    WriteBytes(target, "good");
    // The very first step fails here. The failure is lifted before the later copies, which have to
    // run undisturbed.
    testsupport::FailAtStep(1);
    EXPECT_THROW(platform::CopyFileReplacing(source, target), platform::FileError);
    testsupport::ResetSteps();
    EXPECT_EQ(ReadBytes(target), "good");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"source", "target"}));

    // A source that cannot be read must be reported before the target loses its content.
    EXPECT_THROW(platform::CopyFileReplacing(dir.File("missing"), target), platform::FileError);
    EXPECT_EQ(ReadBytes(target), "good");

    platform::CopyFileReplacing(source, target);
    EXPECT_EQ(ReadBytes(target), ReadBytes(source));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"source", "target"}));
}

} // namespace
