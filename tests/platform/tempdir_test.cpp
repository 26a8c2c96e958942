// The tests' temporary folders: removed whole, and nothing outside them
// changed, not even what a link inside them names.
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(TempDir, GoesWholeAndLeavesWhatItsLinksNameAsTheyWere) {
    testsupport::TempDir outside;
    const std::string target = outside.File("kept.txt");
    testsupport::WriteBytes(target, "kept");
    ::chmod(target.c_str(), 0444);
    std::string path;
    {
        testsupport::TempDir dir;
        path = dir.Path();
        fs::create_symlink(target, dir.File("link"));
        fs::create_directory(dir.File("sub"));
        testsupport::WriteBytes(dir.File("sub/locked.txt"), "x");
        ::chmod(dir.File("sub/locked.txt").c_str(), 0444);
        ::chmod(dir.File("sub").c_str(), 0555);
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(testsupport::ReadBytes(target), "kept");
}

} // namespace
