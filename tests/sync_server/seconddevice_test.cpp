// What a second device sees of a list that qln sync sent to Radicale:
// Debian's vdirsyncer syncs the same address book into a folder that khard
// reads, field by field; a change made in that folder reaches the list.
#include "contactserver.h"

#include "support/process.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using synctest::ContactServer;
using synctest::ServerKind;
using testsupport::ProcessOutcome;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// The tools get the temporary folder as HOME, so settings of whoever runs the tests stay out of
// it, and a UTF-8 locale for khard's output.
ProcessOutcome RunAt(std::vector<std::string> argv, const std::string& home) {
    return testsupport::RunProgram(argv, {"LC_ALL=C.UTF-8", "LANG=", "HOME=" + home});
}

TEST(SecondDevice, VdirsyncerAndKhardSeeEveryFieldAndTheirChangeComesBack) {
    for (const char* tool : {"vdirsyncer", "khard"})
        if (testsupport::FindOnPath(tool).empty())
            GTEST_SKIP() << tool << " is not installed (Debian package " << tool << ")";
    ContactServer server(ServerKind::Radicale);
    if (!server.Start())
        GTEST_SKIP() << "radicale is not installed";
    TempDir dir;
    const std::string home = dir.Path();
    const std::string list = dir.File("home.qln");
    // The arguments come by value, since the program's path is put in front of them. EXPECT_EQ is
    // used because ASSERT_EQ cannot stand in a lambda that returns a value; a failed run is noted
    // and the test goes on.
    auto qln = [&](std::vector<std::string> args) {
        args.insert(args.begin(), QLN_PATH);
        const ProcessOutcome o = RunAt(args, home);
        EXPECT_EQ(o.status, 0) << o.err;
        return o.out;
    };
    qln({"new", list});
    // The fields go in the list's column order: name, type, phone, fax, address, website, email,
    // notes.
    qln({"add", list, "Smith, John", "Plumber", "555-0100", "555-0101", "1 High St", "ex.example",
         "j@ex.example", "a note"});
    // The empty type holds its place so that the number lands in the phone column. Columns left
    // off at the end stay empty, as the exported row below shows.
    qln({"add", list, "Acme Gas", "", "555-0200"});
    auto sync = [&] {
        std::vector<std::string> args = {"sync", list, server.Book()};
        for (const std::string& c : server.Credentials())
            args.push_back(c);
        return qln(args);
    };
    EXPECT_EQ(sync(),
              "added 0, changed 0, removed 0 here; added 2, changed 0, removed 0 on the server\n");

    // "collections = null" in the settings below makes vdirsyncer pair this one folder with this
    // one address book, rather than look for several books under each.
    std::filesystem::create_directories(dir.File("vdir"));
    std::filesystem::create_directories(dir.File("status"));
    // The password is fetched by running cat on the server's password file, so the settings hold
    // its path and not the password.
    WriteBytes(dir.File("vdirsyncer.conf"),
               "[general]\nstatus_path = \"" + dir.File("status/") +
                   "\"\n\n[pair book]\na = \"local\"\nb = \"remote\"\ncollections = null\n\n"
                   "[storage local]\ntype = \"filesystem\"\npath = \"" +
                   dir.File("vdir/") +
                   "\"\nfileext = \".vcf\"\n\n[storage remote]\ntype = \"carddav\"\nurl = \"" +
                   server.Book() + "\"\nusername = \"" + server.User() +
                   "\"\npassword.fetch = [\"command\", \"cat\", \"" + server.PasswordFile() +
                   "\"]\n");
    // With /bin/false as editor, a khard command that wanted to open one would fail at once
    // instead of waiting for a terminal.
    WriteBytes(dir.File("khard.conf"), "[addressbooks]\n[[book]]\npath = " + dir.File("vdir/") +
                                           "\n[general]\neditor = /bin/false\n"
                                           "merge_editor = /bin/false\n");
    auto vdirsyncer = [&](const std::string& command) {
        const ProcessOutcome o =
            RunAt({"vdirsyncer", "-c", dir.File("vdirsyncer.conf"), command}, home);
        // ASSERT_EQ leaves only this lambda; the test body carries on after a failed command.
        ASSERT_EQ(o.status, 0) << o.out << o.err;
    };
    auto khard = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"khard", "-c", dir.File("khard.conf")});
        const ProcessOutcome o = RunAt(args, home);
        EXPECT_EQ(o.status, 0) << o.err;
        return o.out;
    };
    // vdirsyncer refuses to sync a pair that it has not discovered yet, so the order of these two
    // matters.
    vdirsyncer("discover");
    vdirsyncer("sync");

    const std::string contacts = khard({"list", "--parsable"});
    // The list keeps the name as SMITH, JOHN; khard shows the first name in front, which works
    // only if the card's N property was split at the comma.
    EXPECT_NE(contacts.find("\tJOHN SMITH\tbook\n"), std::string::npos) << contacts;
    EXPECT_NE(contacts.find("\tACME GAS\tbook\n"), std::string::npos) << contacts;
    const std::string john = khard({"show", "--format", "yaml", "JOHN"});
    // The line breaks around each text pin it to a whole line, and the leading spaces to its depth
    // in the YAML.
    for (const char* line :
         {"\nFormatted name: SMITH, JOHN\n", "\nFirst name: JOHN\n", "\nLast name: SMITH\n",
          "\n    FAX: 555-0101\n", "\n    WORK, VOICE, pref: 555-0100\n",
          "\n    internet: j@ex.example\n", "\n        Street: 1 High St\n",
          "\nCategories: Plumber\n", "\nWebpage: ex.example\n", "\nNote: a note\n"})
        EXPECT_NE(john.find(line), std::string::npos) << line << "\n" << john;
    EXPECT_NE(khard({"phone", "--parsable"}).find("555-0200\tACME GAS\tWORK, VOICE, pref\n"),
              std::string::npos);

    // The other device changes the number of a card in its folder.
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("vdir"))) {
        // The file names are not known here, so the card is found by its number.
        std::string card = ReadBytes(entry.path());
        const std::size_t at = card.find("555-0200");
        if (at == std::string::npos)
            continue;
        // Old and new number are both 8 characters long, and the rest of the card stays byte for
        // byte.
        card.replace(at, 8, "555-0222");
        WriteBytes(entry.path(), card);
    }
    // The folder's change must reach the server before qln can fetch it, so vdirsyncer runs first.
    // The counts then show one change here and none sent back.
    vdirsyncer("sync");
    EXPECT_EQ(sync(),
              "added 0, changed 1, removed 0 here; added 0, changed 0, removed 0 on the server\n");
    EXPECT_NE(qln({"export", list}).find("\r\nACME GAS,,555-0222,,,,,\r\n"), std::string::npos);
}

} // namespace
