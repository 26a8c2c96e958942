// The Debian package of the build, made as the README says (cpack -G DEB):
// the install tree under /usr with the files Debian asks for, dependencies
// found from the libraries the programs link, no error from lintian, and a
// dpkg install and removal, into a root folder of the test's own, that leaves
// nothing behind.
#include "support/process.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::LinesOf;
using testsupport::ProcessOutcome;
using testsupport::RunProgram;

namespace {

const std::string AppId = QUILLON_APP_ID;

// Every file and link under root, relative to it, leaving out skip.
std::set<std::string> TreeUnder(std::string root, const std::string& skip = "") {
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    std::set<std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string relative = it->path().string().substr(root.size() + 1);
        if (!skip.empty() && relative == skip) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_directory() || it->is_symlink())
            entries.insert(relative);
    }
    return entries;
}

class DebianPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (testsupport::FindOnPath("dpkg-deb").empty() ||
            testsupport::FindOnPath("dpkg-shlibdeps").empty())
            return;
        dir_ = new testsupport::TempDir;
        // What the package holds: the install tree under /usr but for its
        // manifest, the manual pages compressed, and the files Debian asks of
        // every package.
        const ProcessOutcome tree =
            RunProgram({CMAKE_COMMAND_PATH, "--install", BUILD_DIR, "--prefix", "/usr"},
                       {"DESTDIR=" + dir_->File("tree")});
        made_ = tree.out + tree.err;
        if (tree.status != 0)
            return;
        for (std::string file : TreeUnder(dir_->File("tree"))) {
            if (file == "usr/lib/quillon/install_manifest.txt")
                continue; // dpkg keeps the list of the package's files
            if (file.rfind("usr/share/man/", 0) == 0)
                file += ".gz";
            expected_.insert(file);
        }
        expected_.insert("usr/share/doc/quillon/changelog.gz");
        expected_.insert("usr/share/doc/quillon/copyright");
        const ProcessOutcome made =
            RunProgram({CPACK_COMMAND_PATH, "-G", "DEB", "--config", BUILD_DIR "/CPackConfig.cmake",
                        "-B", dir_->Path()});
        made_ += made.out + made.err;
        for (const auto& e : fs::directory_iterator(dir_->Path()))
            if (e.path().extension() == ".deb")
                deb_ = e.path().string();
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!dir_)
            GTEST_SKIP() << "not installed: dpkg-dev (dpkg-deb, dpkg-shlibdeps)";
        ASSERT_FALSE(deb_.empty()) << made_;
    }

    static std::string Field(const std::string& name) {
        ProcessOutcome o = RunProgram({"dpkg-deb", "--field", deb_, name});
        EXPECT_EQ(o.status, 0) << o.err;
        return o.out.substr(0, o.out.find('\n'));
    }

    static testsupport::TempDir* dir_;
    static std::string deb_;
    static std::string made_;
    static std::set<std::string> expected_;
};

testsupport::TempDir* DebianPackage::dir_ = nullptr;
std::set<std::string> DebianPackage::expected_;
std::string DebianPackage::deb_;
std::string DebianPackage::made_;

TEST_F(DebianPackage, HoldsTheInstallTreeUnderUsr) {
    ProcessOutcome listed = RunProgram({"dpkg-deb", "--contents", deb_});
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::set<std::string> files;
    std::vector<std::pair<std::string, std::string>> links;
    for (const std::string& line : LinesOf(listed.out)) {
        // "lrwxrwxrwx root/root 0 2026-01-01 00:00 ./usr/bin/qln -> ../lib/quillon/qln"
        std::istringstream words(line);
        std::string mode, owner, size, date, time, path, arrow, target;
        words >> mode >> owner >> size >> date >> time >> path >> arrow >> target;
        SCOPED_TRACE(line);
        EXPECT_EQ(owner, "root/root");
        ASSERT_EQ(path.rfind("./", 0), 0u);
        path = path.substr(2);
        if (mode[0] == 'd')
            continue;
        files.insert(path);
        if (mode[0] == 'l')
            links.emplace_back(path, target);
        else if (path.rfind("usr/lib/quillon/", 0) == 0)
            EXPECT_EQ(mode, "-rwxr-xr-x");
        else
            EXPECT_EQ(mode, "-rw-r--r--");
    }
    EXPECT_EQ(expected_.count("usr/lib/quillon/Quillon.exe"), 1u);
    EXPECT_EQ(files, expected_);
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::pair<std::string, std::string>>{
                         {"usr/bin/qln", "../lib/quillon/qln"},
                         {"usr/bin/quillon", "../lib/quillon/Quillon.exe"}}));
}

TEST_F(DebianPackage, NamesItselfAndTheLibrariesItNeeds) {
    EXPECT_EQ(Field("Package"), "quillon");
    EXPECT_EQ(Field("Version"), QUILLON_VERSION);
    const ProcessOutcome arch = RunProgram({"dpkg", "--print-architecture"});
    EXPECT_EQ(Field("Architecture") + "\n", arch.out);
    // From the libraries the programs link, as dpkg-shlibdeps finds them.
    const std::string depends = Field("Depends");
    for (const char* library : {"libc6 ", "libqt6core6 ", "libqt6gui6 ", "libqt6widgets6 "})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    EXPECT_FALSE(Field("Maintainer").empty());
    EXPECT_FALSE(Field("Description").empty());
}

TEST_F(DebianPackage, LintianFindsNoError) {
    if (testsupport::FindOnPath("lintian").empty())
        GTEST_SKIP() << "not installed: lintian";
    ProcessOutcome o = RunProgram({"lintian", "--no-cfg", deb_});
    for (const std::string& line : LinesOf(o.out))
        EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    // lintian exits 2 when it could not check the package at all.
    EXPECT_NE(o.status, 2) << o.out << o.err;
}

// dpkg installs the package into a root folder with a package database of
// its own (so it needs neither the superuser nor the system's database), and
// removing it takes away every file it put there.
TEST_F(DebianPackage, DpkgInstallsItAndItsRemovalLeavesNothing) {
    testsupport::TempDir root;
    const std::string admin = root.File("var/lib/dpkg");
    fs::create_directories(admin + "/info");
    fs::create_directories(admin + "/updates");
    testsupport::WriteBytes(admin + "/status", "");
    // The libraries are the system's, not the test root's.
    const std::vector<std::string> dpkg = {"dpkg", "--root=" + root.Path(), "--force-not-root",
                                           "--force-depends", "--force-script-chrootless"};
    auto run = [&](std::vector<std::string> args) {
        std::vector<std::string> argv = dpkg;
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv);
    };
    ProcessOutcome installed = run({"--install", deb_});
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    EXPECT_EQ(TreeUnder(root.Path(), "var"), expected_);

    // The installed programs run from where the package put them.
    ProcessOutcome version = RunProgram({root.File("usr/bin/qln"), "--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string("qln (Quillon) ") + QUILLON_VERSION + "\n");
    if (!testsupport::FindOnPath("desktop-file-validate").empty()) {
        ProcessOutcome valid = RunProgram(
            {"desktop-file-validate", root.File("usr/share/applications/" + AppId + ".desktop")});
        EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
        EXPECT_EQ(valid.out + valid.err, "");
    }

    ProcessOutcome removed = run({"--remove", "quillon"});
    ASSERT_EQ(removed.status, 0) << removed.out << removed.err;
    EXPECT_EQ(TreeUnder(root.Path(), "var"), std::set<std::string>{});
    std::set<std::string> folders;
    for (const auto& e : fs::directory_iterator(root.Path()))
        folders.insert(e.path().filename().string());
    EXPECT_EQ(folders, std::set<std::string>{"var"}) << "no folder of the package is left";
    // Not even its configuration: dpkg knows no trace of it.
    ProcessOutcome status = run({"--status", "quillon"});
    EXPECT_EQ(status.out.find("Status: deinstall ok config-files"), std::string::npos)
        << status.out;
}

} // namespace
