// The README's install command run into a temporary prefix: the tree it
// makes, its links, the desktop entry and metainfo with their validators, the
// icons, and the program and qln started from the installed tree. The prefix
// holds a space and the characters a desktop entry must escape.
#include "support/listimage.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "ui/pictures.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::ProcessOutcome;
using testsupport::ReadBytes;
using testsupport::RunProgram;

namespace {

const std::string AppId = QUILLON_APP_ID;
const int IconSizes[] = {16, 32, 48, 64, 128, 256};

std::string IconFile(int size) {
    const std::string s = std::to_string(size);
    return "share/icons/hicolor/" + s + "x" + s + "/apps/" + AppId + ".png";
}

// The keys of the [Desktop Entry] group, their values as they stand.
std::map<std::string, std::string> DesktopKeys(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    bool inGroup = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[')
            inGroup = line == "[Desktop Entry]";
        else if (inGroup && line.find('=') != std::string::npos)
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    return keys;
}

// A value of type string with its escapes undone.
std::string Unescaped(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        char c = value[++i];
        out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

// The arguments of an Exec value: its string escapes undone, then split at
// unquoted spaces, quotes removed with the backslashes inside them, %% as %.
std::vector<std::string> ExecArguments(const std::string& value) {
    const std::string line = Unescaped(value);
    std::vector<std::string> args;
    std::string arg;
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted && c == '\\' && i + 1 < line.size()) {
            arg += line[++i];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any || !arg.empty())
                args.push_back(arg);
            arg.clear();
            any = false;
        } else if (c == '%' && i + 1 < line.size() && line[i + 1] == '%') {
            arg += '%';
            ++i;
        } else {
            arg += c;
        }
    }
    if (any || !arg.empty())
        args.push_back(arg);
    return args;
}

// The texts of the elements of a metainfo file, by element name, in order.
std::map<std::string, std::vector<std::string>> MetainfoTexts(const std::string& path) {
    std::map<std::string, std::vector<std::string>> texts;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            const std::string name = xml.name().toString().toStdString();
            if (name == "launchable" || name == "image" || name == "binary" || name == "id")
                texts[name].push_back(xml.readElementText().trimmed().toStdString());
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return texts;
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefix_ = dir_.File("my pre$fix \"100%\" `x`");
        ProcessOutcome o =
            RunProgram({CMAKE_COMMAND_PATH, "--install", BUILD_DIR, "--prefix", prefix_});
        ASSERT_EQ(o.status, 0) << o.out << o.err;
    }

    std::string File(const std::string& relative) const { return prefix_ + "/" + relative; }

    // Every file and link of the tree, relative to the prefix, sorted; the
    // desktop's databases that the install brings up to date (the prefix's
    // own, shared with other programs) left out.
    std::vector<std::string> Tree() const {
        std::vector<std::string> entries;
        for (const auto& e : fs::recursive_directory_iterator(prefix_)) {
            const std::string relative = e.path().string().substr(prefix_.size() + 1);
            const bool database = (relative.rfind("share/mime/", 0) == 0 &&
                                   relative.rfind("share/mime/packages/", 0) != 0) ||
                                  relative == "share/applications/mimeinfo.cache";
            if ((!e.is_directory() || e.is_symlink()) && !database)
                entries.push_back(relative);
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    testsupport::TempDir dir_;
    std::string prefix_;
};

TEST_F(InstallTest, TreeHoldsTheProgramFolderItsLinksAndTheDesktopFiles) {
    std::vector<std::string> expected = {
        "bin/qln",
        "bin/quillon",
        "lib/quillon/Quillon.exe",
        "lib/quillon/install_manifest.txt",
        "lib/quillon/qln",
        "lib/quillon/qln-print",
        "lib/quillon/qln-sync",
        "share/applications/" + AppId + ".desktop",
        "share/bash-completion/completions/qln",
        "share/man/man1/qln.1",
        "share/man/man1/quillon.1",
        "share/metainfo/" + AppId + ".metainfo.xml",
        "share/mime/packages/" + AppId + ".xml",
    };
    if (QUILLON_COMPANION_BUILT)
        expected.push_back("lib/quillon/VivazidAverera.exe");
    for (int size : IconSizes)
        expected.push_back(IconFile(size));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Tree(), expected);

    // The links are relative, so the tree may move, and lead to the programs.
    const std::pair<const char*, const char*> links[] = {{"bin/quillon", "Quillon.exe"},
                                                         {"bin/qln", "qln"}};
    for (const auto& [link, program] : links) {
        SCOPED_TRACE(link);
        ASSERT_TRUE(fs::is_symlink(File(link)));
        EXPECT_EQ(fs::read_symlink(File(link)), fs::path("../lib/quillon") / program);
        EXPECT_EQ(fs::canonical(File(link)), fs::canonical(File("lib/quillon/") + program));
        EXPECT_NE(fs::status(File(link)).permissions() & fs::perms::owner_exec, fs::perms::none);
    }
    EXPECT_EQ(ReadBytes(File("share/man/man1/qln.1")), ReadBytes(SOURCE_DIR "/docs/qln.1"));
    EXPECT_EQ(ReadBytes(File("share/bash-completion/completions/qln")),
              ReadBytes(SOURCE_DIR "/data/qln.bash"));

    // The install's manifest names every entry of the tree, relative to the
    // prefix.
    std::vector<std::string> listed;
    std::istringstream manifest(ReadBytes(File("lib/quillon/install_manifest.txt")));
    for (std::string line; std::getline(manifest, line);)
        listed.push_back(line);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
}

// scripts/uninstall.sh PREFIX removes what the install put there, as its
// manifest lists it, and never the files the program keeps in its folder.
TEST_F(InstallTest, UninstallRemovesTheInstallAndKeepsTheUsersFiles) {
    const std::string script = SOURCE_DIR "/scripts/uninstall.sh";
    const std::vector<std::string> kept = {"lib/quillon/Home.qln", "lib/quillon/ListDefs.dat",
                                           "lib/quillon/Pref.dat"};
    for (const std::string& file : kept)
        testsupport::WriteBytes(File(file), "the user's");
    ProcessOutcome o = RunProgram({script, prefix_});
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_EQ(Tree(), kept);
    for (const std::string& file : kept)
        EXPECT_EQ(ReadBytes(File(file)), "the user's");
    EXPECT_NE(o.out.find("Kept "), std::string::npos) << o.out;

    // Without them the program folder goes too; nothing is left but the
    // folders the prefix may share with other programs.
    for (const std::string& file : kept)
        fs::remove(File(file));
    ProcessOutcome again =
        RunProgram({CMAKE_COMMAND_PATH, "--install", BUILD_DIR, "--prefix", prefix_});
    ASSERT_EQ(again.status, 0) << again.err;
    o = RunProgram({script, prefix_ + "/"});
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_EQ(Tree(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(File("lib/quillon")));
    // The prefix's database of file types no longer knows the lists.
    if (fs::exists(File("share/mime/globs2"))) {
        EXPECT_EQ(ReadBytes(File("share/mime/globs2")).find("x-quillon-list"), std::string::npos);
    }

    // Once gone, or where Quillon never was, there is nothing to remove.
    o = RunProgram({script, prefix_});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("no install of Quillon"), std::string::npos) << o.err;
}

// A manifest that names anything outside the prefix, or the user's files,
// removes nothing at all.
TEST_F(InstallTest, UninstallRefusesAManifestThatReachesOutsideThePrefix) {
    const std::string outside = dir_.File("outside");
    testsupport::WriteBytes(outside, "another program's");
    const std::string manifest = File("lib/quillon/install_manifest.txt");
    const std::string installed = ReadBytes(manifest);
    const std::vector<std::string> before = Tree();
    for (const std::string& bad :
         {std::string("../outside"), outside, std::string("lib/../../outside"),
          std::string("lib/quillon/LISTDEFS.DAT"), std::string("lib/quillon/home.QLN")}) {
        SCOPED_TRACE(bad);
        testsupport::WriteBytes(manifest, installed + bad + "\n");
        ProcessOutcome o = RunProgram({SOURCE_DIR "/scripts/uninstall.sh", prefix_});
        EXPECT_EQ(o.status, 1) << o.out;
        EXPECT_NE(o.err.find("nothing removed"), std::string::npos) << o.err;
        EXPECT_EQ(Tree(), before);
        EXPECT_EQ(ReadBytes(outside), "another program's");
    }
}

TEST_F(InstallTest, ProgramStartedThroughItsLinkKeepsItsFilesInTheProgramFolder) {
    // The program makes its missing catalogue at start-up, in its own folder:
    // that of the real file, not that of the link.
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(QString::fromStdString(dir_.Path()));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QString::fromStdString(File("bin/quillon")), {});
    ASSERT_TRUE(program.waitForStarted(5000));
    const std::string catalogue = File("lib/quillon/ListDefs.dat");
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(catalogue) && std::chrono::steady_clock::now() < end)
        QThread::msleep(20);
    program.kill();
    program.waitForFinished(5000);
    EXPECT_TRUE(fs::exists(catalogue));
    std::vector<std::string> bin;
    for (const auto& e : fs::directory_iterator(File("bin")))
        bin.push_back(e.path().filename().string());
    std::sort(bin.begin(), bin.end());
    EXPECT_EQ(bin, (std::vector<std::string>{"qln", "quillon"}));

    // Installing again replaces the programs and keeps what the program made.
    const std::string made = ReadBytes(catalogue);
    ProcessOutcome again =
        RunProgram({CMAKE_COMMAND_PATH, "--install", BUILD_DIR, "--prefix", prefix_});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ReadBytes(catalogue), made);

    ProcessOutcome version = RunProgram({File("bin/qln"), "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("qln (Quillon) ") + QUILLON_VERSION + "\n");
    ProcessOutcome help = RunProgram({File("bin/qln"), "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: qln ", 0), 0u) << help.out;
    // print runs in the part beside the program file, not beside the link.
    const std::string list = dir_.File("l.qln");
    ASSERT_EQ(RunProgram({File("bin/qln"), "new", list}).status, 0);
    ASSERT_EQ(RunProgram({File("bin/qln"), "add", list, "SMITH"}).status, 0);
    ProcessOutcome print = RunProgram({File("bin/qln"), "print", list, dir_.File("l.pdf")});
    EXPECT_EQ(print.status, 0) << print.err;
    EXPECT_EQ(print.out, "1 page\n");
    EXPECT_EQ(ReadBytes(dir_.File("l.pdf")).substr(0, 5), "%PDF-");
}

TEST_F(InstallTest, DesktopEntryStartsTheInstalledProgramWithItsIcon) {
    std::map<std::string, std::string> keys =
        DesktopKeys(ReadBytes(File("share/applications/" + AppId + ".desktop")));
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "Quillon");
    // The file a file manager opens with it is its one argument.
    EXPECT_EQ(ExecArguments(keys["Exec"]), (std::vector<std::string>{File("bin/quillon"), "%f"}))
        << keys["Exec"];
    EXPECT_EQ(keys["MimeType"], "application/x-quillon-list;");
    EXPECT_EQ(Unescaped(keys["TryExec"]), File("bin/quillon"));
    EXPECT_EQ(keys["Icon"], AppId);
    // The window's class, which the task bar matches to the entry.
    EXPECT_EQ(keys["StartupWMClass"], "Quillon");

    std::map<std::string, std::vector<std::string>> meta =
        MetainfoTexts(File("share/metainfo/" + AppId + ".metainfo.xml"));
    EXPECT_EQ(meta["id"], std::vector<std::string>{AppId});
    EXPECT_EQ(meta["launchable"], std::vector<std::string>{AppId + ".desktop"});
    EXPECT_EQ(meta["binary"], (std::vector<std::string>{"quillon", "qln"}));
    for (const std::string& binary : meta["binary"])
        EXPECT_TRUE(fs::exists(File("bin/" + binary))) << binary;
    // The screenshot is the README's picture, published under the same path.
    ASSERT_EQ(meta["image"].size(), 1u);
    const std::string image = meta["image"][0];
    const std::string picture = "/docs/screenshot.png";
    EXPECT_EQ(image.rfind("https://", 0), 0u) << image;
    ASSERT_GE(image.size(), picture.size());
    EXPECT_EQ(image.substr(image.size() - picture.size()), picture);
    EXPECT_TRUE(fs::exists(SOURCE_DIR + picture));
}

TEST_F(InstallTest, DesktopEntryAndMetainfoPassTheirValidators) {
    struct Validator {
        const char* program;
        const char* package;
        std::vector<std::string> args;
    };
    const Validator validators[] = {
        {"desktop-file-validate",
         "desktop-file-utils",
         {File("share/applications/" + AppId + ".desktop")}},
        {"appstreamcli",
         "appstream",
         {"validate", "--no-net", File("share/metainfo/" + AppId + ".metainfo.xml")}},
        {"appstreamcli", "appstream", {"validate-tree", "--no-net", prefix_}},
    };
    std::string missing;
    for (const Validator& v : validators) {
        SCOPED_TRACE(v.program);
        if (testsupport::FindOnPath(v.program).empty()) {
            missing += std::string(v.program) + " (Debian package " + v.package + ") ";
            continue;
        }
        std::vector<std::string> argv = {v.program};
        argv.insert(argv.end(), v.args.begin(), v.args.end());
        ProcessOutcome o = RunProgram(argv);
        EXPECT_EQ(o.status, 0) << o.out << o.err;
        // Neither warns, and the desktop entry's checker says nothing at all.
        EXPECT_EQ(o.out.find("W: "), std::string::npos) << o.out;
        EXPECT_EQ(o.out.find("E: "), std::string::npos) << o.out;
        if (argv[0] == "desktop-file-validate") {
            EXPECT_EQ(o.out + o.err, "");
        }
    }
    if (!missing.empty())
        GTEST_SKIP() << "not installed: " << missing;
}

TEST_F(InstallTest, IconsAreTheWindowIconAtEverySize) {
    const QIcon icon = pictures::ApplicationIcon();
    for (int size : IconSizes) {
        SCOPED_TRACE(size);
        QImage installed(QString::fromStdString(File(IconFile(size))));
        ASSERT_FALSE(installed.isNull());
        EXPECT_EQ(installed.size(), QSize(size, size));
        QImage drawn = icon.pixmap(QSize(size, size), 1.0).toImage();
        ASSERT_EQ(drawn.size(), QSize(size, size));
        EXPECT_TRUE(installed.convertToFormat(QImage::Format_ARGB32) ==
                    drawn.convertToFormat(QImage::Format_ARGB32));
        // Something is drawn: not every pixel is see-through.
        EXPECT_GT(installed.pixelColor(size / 2, size / 2).alpha(), 0);
    }
}

// The lists are a file type of the desktop: the install brings the prefix's
// database of file types up to date, which knows a list by its name and by
// the head every list begins with, as a file manager (GIO's) tells it, and
// the desktop entry opens it.
TEST_F(InstallTest, ListFilesAreAFileTypeThatTheProgramOpens) {
    if (testsupport::FindOnPath("update-mime-database").empty())
        GTEST_SKIP() << "not installed: update-mime-database (Debian package shared-mime-info)";
    EXPECT_NE(ReadBytes(File("share/mime/globs2")).find("application/x-quillon-list:*.qln\n"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(File("share/mime/application/x-quillon-list.xml")));
    if (!testsupport::FindOnPath("update-desktop-database").empty()) {
        EXPECT_NE(ReadBytes(File("share/applications/mimeinfo.cache"))
                      .find("application/x-quillon-list=" + AppId + ".desktop;"),
                  std::string::npos);
    }
    if (testsupport::FindOnPath("gio").empty())
        GTEST_SKIP() << "not installed: gio (Debian package libglib2.0-bin)";
    // GIO splits no path, but the name is kept plain all the same.
    const std::string data = dir_.File("data");
    fs::create_directory_symlink(File("share"), data);
    const std::string list = testsupport::ListImage({"ADAMS"});
    testsupport::WriteBytes(dir_.File("home.qln"), list);
    testsupport::WriteBytes(dir_.File("home.bin"), list); // known by its head alone
    testsupport::WriteBytes(dir_.File("notes.txt"), "a note\n");
    const std::pair<const char*, const char*> files[] = {{"home.qln", "application/x-quillon-list"},
                                                         {"home.bin", "application/x-quillon-list"},
                                                         {"notes.txt", "text/plain"}};
    for (const auto& [file, type] : files) {
        SCOPED_TRACE(file);
        ProcessOutcome o =
            RunProgram({"gio", "info", "--attributes=standard::content-type", dir_.File(file)},
                       {"XDG_DATA_HOME=" + data, "XDG_DATA_DIRS=/usr/share"});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find(std::string("standard::content-type: ") + type + "\n"),
                  std::string::npos)
            << o.out;
    }
}

TEST_F(InstallTest, ManualAndCompletionAreFoundFromTheInstalledTree) {
    // As with ~/.local: bin/ on the PATH, share/ as the user's data folder.
    const char* path = std::getenv("PATH");
    const std::string onPath = "PATH=" + File("bin") + ":" + (path ? path : "/usr/bin:/bin");
    std::string missing;
    if (testsupport::FindOnPath("man").empty()) {
        missing += "man (Debian package man-db) ";
    } else {
        for (const char* page : {"qln", "quillon"}) {
            ProcessOutcome where = RunProgram({"man", "-w", page}, {onPath, "MANPATH"});
            EXPECT_EQ(where.status, 0) << where.err;
            EXPECT_EQ(where.out, File("share/man/man1/") + page + ".1\n");
        }
        // The program's page passes the manual's checker.
        ProcessOutcome page = RunProgram({"man", "--warnings", "-l", SOURCE_DIR "/docs/quillon.1"},
                                         {"MANWIDTH=80", "LC_ALL=C", "MANPAGER=cat", "PAGER=cat"});
        EXPECT_EQ(page.status, 0) << page.err;
        EXPECT_EQ(page.err, "");
    }
    const char* const loader = "/usr/share/bash-completion/bash_completion";
    if (!fs::exists(loader)) {
        missing += "bash-completion (Debian package bash-completion) ";
    } else {
        // The loader splits the user's data folder at spaces: it gets the
        // prefix's share/ by a name without them.
        const std::string data = dir_.File("data");
        fs::create_directory_symlink(File("share"), data);
        ProcessOutcome loaded = RunProgram(
            {"bash", "--norc", "--noprofile", "-c",
             std::string("source ") + loader + "; _completion_loader qln; complete -p qln"},
            {onPath, "XDG_DATA_HOME=" + data, "HOME=" + dir_.Path(), "BASH_COMPLETION_USER_DIR"});
        EXPECT_EQ(loaded.status, 0) << loaded.err;
        EXPECT_EQ(loaded.out, "complete -F _qln qln\n") << loaded.err;
    }
    if (!missing.empty())
        GTEST_SKIP() << "not installed: " << missing;
}

} // namespace
