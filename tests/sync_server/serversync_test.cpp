// qln sync against real contacts servers, Radicale and Xandikos, each started
// by the test on a free loopback port: both ways, edits, conflicts, removals,
// a phone's card kept whole, a server killed in the middle of a run, a wrong
// password, a redirect to another host; and what a second device (Debian's
// vdirsyncer syncing the same book into a folder that khard reads) sees.
#include "contactserver.h"

#include "store/listformat.h"
#include "support/listimage.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "support/wait.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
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

// LC_ALL outranks the other two. A fixed locale is needed because the tests compare messages word
// for word.
const std::vector<std::string> Env = {"LC_ALL=C", "LC_CTYPE=", "LANG="};

// The exit status is left to the caller, since some tests want the run to fail.
ProcessOutcome Qln(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {QLN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProgram(argv, Env);
}

// What a run prints when list and server agree. The tests expect it straight after a sync that did
// some work, which shows that the sync left nothing half recorded.
const char* const Nothing =
    "added 0, changed 0, removed 0 here; added 0, changed 0, removed 0 on the server\n";

// The card of a phone: a photo, a birthday, three numbers, a group.
std::string PhoneCard(const std::string& uid, const std::string& tel) {
    // The number passed in comes first, and it is the one the tests expect in the list's phone
    // column. The photo, the birthday and the other two numbers have no column, so they show
    // whether an edit made in the list spares the rest of the card.
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid +
           "\r\nFN:Carol Cole\r\nN:Cole;Carol;;;\r\n"
           "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAA=\r\n"
           "BDAY:1980-04-01\r\n"
           "TEL;TYPE=CELL:" +
           tel +
           "\r\nTEL;TYPE=HOME:555-0901\r\nTEL;TYPE=WORK:555-0902\r\n"
           "CATEGORIES:Family\r\nEND:VCARD\r\n";
}

// Each test gets its own server, folder and empty list, once for each kind of server. Listings are
// changed through qln's own commands, cards by talking to the server directly, and a sync is then
// judged by its counts, by Rows() and by the cards.
class ServerSync : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the tests can count on a started
        // server and an existing list.
        if (!server.Start())
            GTEST_SKIP() << "the contacts server is not installed (Debian packages radicale, "
                            "xandikos)";
        ASSERT_EQ(Qln({"new", list}).status, 0);
    }

    // Returns the outcome unchecked, for runs that report a conflict or may fail; Synced() is for
    // those that must go through without a word on the error stream.
    ProcessOutcome Sync(std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"sync", list, server.Book()};
        for (const std::string& c : server.Credentials())
            args.push_back(c);
        args.insert(args.end(), more.begin(), more.end());
        return Qln(args);
    }
    // The counts line, the sync having succeeded.
    std::string Synced(std::vector<std::string> more = {}) {
        const ProcessOutcome o = Sync(more);
        EXPECT_EQ(o.status, 0) << o.err;
        // A warning fails the test too, even when the exit status is 0.
        EXPECT_EQ(o.err, "");
        return o.out;
    }
    void Add(const std::vector<std::string>& fields) {
        std::vector<std::string> args = {"add", list};
        args.insert(args.end(), fields.begin(), fields.end());
        const ProcessOutcome o = Qln(args);
        ASSERT_EQ(o.status, 0) << o.err;
    }
    // The name is compared as the list stores it, in capitals. Of several listings with that name,
    // nth picks one, counted from 0.
    void Delete(const std::string& name, int nth = 0) {
        const std::vector<std::string> names = testsupport::NamesOf(ReadBytes(list));
        int seen = 0;
        // The counter moves only on a listing whose name matches. With two ADAMS at positions 0
        // and 1 and nth = 1, the first compares 0 with 1 and is passed over, the second compares 1
        // with 1, and "delete" gets position 1.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name && seen++ == nth) {
                ASSERT_EQ(Qln({"delete", list, std::to_string(i)}).status, 0);
                return;
            }
        FAIL() << "no " << name;
    }
    // The list as CSV rows, its header left out.
    std::vector<std::string> Rows() {
        const std::string csv = Qln({"export", list}).out;
        std::vector<std::string> rows;
        // Starts behind the header's line end. Each row ends in CR LF as well, so an export of a
        // header alone gives no rows. A field holding a line break would be cut in two; the tests
        // use none.
        std::size_t at = csv.find("\r\n") + 2;
        while (at < csv.size()) {
            const std::size_t end = csv.find("\r\n", at);
            rows.push_back(csv.substr(at, end - at));
            at = end + 2;
        }
        return rows;
    }
    // The name must be written as in the card, with a comma escaped by a backslash. If several
    // cards share it, the first one the server lists is taken; if none has it, the result is
    // empty.
    std::string HrefOf(const std::string& fn) {
        for (const auto& c : server.Cards())
            if (c.text.find("\nFN:" + fn + "\n") != std::string::npos)
                return c.href;
        return "";
    }
    // Without such a card the result is an empty one, whose text then fails the caller's searches.
    synctest::ServerCard CardAt(const std::string& href) {
        for (const auto& c : server.Cards())
            if (c.href == href)
                return c;
        return {};
    }
    std::string Path(const std::string& name) {
        // Turns the book's URL into a path on the server. The root ends in a slash, which is kept:
        // with a root "r/" and a book "r/a/b/", substr(1) leaves "/a/b/", and the name is added to
        // that.
        return server.Book().substr(server.Root().size() - 1) + name;
    }

    ContactServer server{GetParam()};
    TempDir dir;
    // Built from dir, so it has to stay declared below it.
    std::string list = dir.File("home.qln");
};

// The steps build on one another: each starts from the list and the cards that the step before
// left, and later ones reuse the hrefs and the card text fetched earlier.
TEST_P(ServerSync, KeepsTheListAndTheBookTheSameBothWays) {
    Add({"Adams", "", "555-0100"});
    Add({"Baker", "", "555-0200"});
    server.Put(Path("phone-1.vcf"), PhoneCard("phone-1", "555-0300"));

    // First sync each way, then nothing to do.
    EXPECT_EQ(Synced(),
              "added 1, changed 0, removed 0 here; added 2, changed 0, removed 0 on the server\n");
    // The phone's card arrives with its name in capitals, its category as the type and its first
    // number as the phone.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"ADAMS,,555-0100,,,,,", "BAKER,,555-0200,,,,,",
                                                "CAROL COLE,Family,555-0300,,,,,"}));
    EXPECT_EQ(server.Count(), 3u);
    EXPECT_EQ(Synced(), Nothing);
    // A sync leaves one file of its own beside the list and no temporary ones.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"home.qln", "home.qln.sync"}));

    // An edit here of the phone's card: the same card, its photo, birthday
    // and other numbers as they were.
    Delete("CAROL COLE");
    // An edit is made as a removal and a new listing. The sync has to see the two as one change of
    // the card, here by the name, which stayed the same; had it not, the counts would show one
    // removed and one added.
    Add({"Carol Cole", "Family", "555-0399"});
    EXPECT_EQ(Synced(),
              "added 0, changed 0, removed 0 here; added 0, changed 1, removed 0 on the server\n");
    const std::string phone = CardAt(Path("phone-1.vcf")).text;
    // The edited number takes the place of the CELL line and gets qln's own types. FN keeps its
    // small letters, although the list holds the name in capitals.
    for (const char* kept :
         {"UID:phone-1\n", "FN:Carol Cole\n", "N:Cole;Carol;;;\n",
          "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAA=\n", "BDAY:1980-04-01\n",
          "TEL;TYPE=HOME:555-0901\n", "TEL;TYPE=WORK:555-0902\n", "CATEGORIES:Family\n",
          "TEL;TYPE=WORK,VOICE,PREF:555-0399\n"})
        EXPECT_NE(phone.find(kept), std::string::npos) << kept << "\n" << phone;
    EXPECT_EQ(phone.find("555-0300"), std::string::npos) << phone;

    // A new name with the same number is an edit of the same card.
    const std::string baker = HrefOf("BAKER");
    Delete("BAKER");
    Add({"Baker, Bob", "", "555-0200"});
    EXPECT_EQ(Synced(),
              "added 0, changed 0, removed 0 here; added 0, changed 1, removed 0 on the server\n");
    // The same href means that the card was rewritten in place, not deleted and made anew.
    EXPECT_EQ(HrefOf("BAKER\\, BOB"), baker);
    EXPECT_EQ(server.Count(), 3u);

    // A change on the server.
    const std::string adams = HrefOf("ADAMS");
    std::string card = CardAt(adams).text;
    // The text is kept in a variable because the conflict below starts from it. Should the number
    // be absent, replace() throws and the test fails here.
    card.replace(card.find("555-0100"), 8, "555-0111");
    server.Put(adams, card);
    EXPECT_EQ(Synced(),
              "added 0, changed 1, removed 0 here; added 0, changed 0, removed 0 on the server\n");
    EXPECT_EQ(Rows()[0], "ADAMS,,555-0111,,,,,");

    // Both sides change one listing: both are kept, and said so.
    Delete("ADAMS");
    Add({"Adams", "", "555-0122"});
    // Both sides last agreed on 555-0111. The list now says 555-0122 and the server 555-0133, so
    // neither can be taken for the older one.
    card.replace(card.find("555-0111"), 8, "555-0133");
    server.Put(adams, card);
    const ProcessOutcome both = Sync();
    ASSERT_EQ(both.status, 0) << both.err;
    // Each side gains the other's version: the server's is added here, the list's is added there,
    // and nothing counts as changed.
    EXPECT_EQ(both.out,
              "ADAMS: changed here and on the server; both versions are kept\n"
              "added 1, changed 0, removed 0 here; added 1, changed 0, removed 0 on the server\n");
    std::vector<std::string> rows = Rows();
    // The server's version comes first, the one made here second. The removal below relies on that
    // order.
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 2),
              (std::vector<std::string>{"ADAMS,,555-0133,,,,,", "ADAMS,,555-0122,,,,,"}));
    EXPECT_EQ(server.Count(), 4u);
    EXPECT_EQ(Synced(), Nothing);

    // A removal each way.
    Delete("ADAMS", 1);
    // The listing just deleted is the second ADAMS, 555-0122. The card removed here is the renamed
    // Baker, whose href has not changed since it was fetched.
    server.Remove(baker);
    EXPECT_EQ(Synced(),
              "added 0, changed 0, removed 1 here; added 0, changed 0, removed 1 on the server\n");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"ADAMS,,555-0133,,,,,",
                                                "CAROL COLE,Family,555-0399,,,,,"}));
    EXPECT_EQ(server.Count(), 2u);
    EXPECT_EQ(Synced(), Nothing);
}

// A server killed in the middle of the first upload: the run fails and
// leaves the list as it was; the next one, the server back, finishes the
// work with every listing once on the server.
TEST_P(ServerSync, AServerKilledInTheMiddleOfARunIsCaughtUpByTheNextSync) {
    if (GetParam() != ServerKind::Radicale)
        GTEST_SKIP() << "Xandikos keeps its cards in a git repository, which a kill in the "
                        "middle of a write leaves locked: it then answers every write with 500";
    // Numbers from 1000 to 1149 keep the names and phones equally long. There are enough listings
    // for the upload to be caught halfway.
    std::string csv = "name,type,phone,fax,address,website,email,notes\r\n";
    for (int i = 0; i < 150; ++i)
        csv +=
            "Name " + std::to_string(1000 + i) + ",,555-" + std::to_string(1000 + i) + ",,,,,\r\n";
    WriteBytes(dir.File("in.csv"), csv);
    ASSERT_EQ(Qln({"import", list, dir.File("in.csv")}).status, 0);
    // Taken after the import, as the state that the broken run must leave untouched.
    const std::string before = ReadBytes(list);
    // One card to fetch besides the 150 to send, so that both sides hold 151 in the end.
    server.Put(Path("phone-1.vcf"), PhoneCard("phone-1", "555-0300"));

    // Qln() returns only when the program has ended; here the test has to act while it runs.
    QProcess run;
    QStringList args = {"sync", QString::fromStdString(list),
                        QString::fromStdString(server.Book())};
    for (const std::string& c : server.Credentials())
        args << QString::fromStdString(c);
    run.start(QLN_PATH, args);
    ASSERT_TRUE(run.waitForStarted());
    // Killed once some of the cards are there.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return run.state() != QProcess::Running || server.Count() >= 20; }));
    // By now the server holds the phone's card and at least 19 of the list's, or the run has ended
    // early, in which case the checks below fail.
    server.Kill();
    ASSERT_TRUE(run.waitForFinished(60000));
    // The text after << is read only when the check fails. Otherwise the error output is still
    // there for the next line, which it would not be after a first read.
    EXPECT_EQ(run.exitCode(), 2) << run.readAllStandardError().toStdString();
    EXPECT_NE(run.readAllStandardError().toStdString().find("qln: "), std::string::npos);
    // Although cards had already gone to the server, the list file is the same byte for byte.
    EXPECT_EQ(ReadBytes(list), before);

    ASSERT_TRUE(server.Start());
    const std::size_t there = server.Count();
    // More than the phone's card alone, so the upload had begun; fewer than 151, so it had not
    // finished.
    EXPECT_GT(there, 1u);
    EXPECT_LT(there, 151u);
    const ProcessOutcome next = Sync();
    ASSERT_EQ(next.status, 0) << next.err;
    // With 21 cards there, 20 came from the list and 151 - 21 = 130 are still to be sent. The 20
    // must be matched with their listings: taken for new cards they would be added here, and their
    // listings sent a second time.
    EXPECT_EQ(next.out, "added 1, changed 0, removed 0 here; added " + std::to_string(151 - there) +
                            ", changed 0, removed 0 on the server\n");
    EXPECT_EQ(server.Count(), 151u);
    EXPECT_EQ(testsupport::NamesOf(ReadBytes(list)).size(), 151u);
    EXPECT_EQ(Synced(), Nothing);
}

TEST_P(ServerSync, AWrongPasswordOrARedirectToAnotherHostChangesNothing) {
    if (GetParam() != ServerKind::Radicale)
        GTEST_SKIP() << "Xandikos asks for no password";
    Add({"Adams", "", "555-0100"});
    const std::string before = ReadBytes(list);
    WriteBytes(dir.File("wrong"), "not the password\n");
    // The command's output serves as the password, so this one is well-formed but wrong.
    ProcessOutcome o = Qln({"sync", list, server.Book(), "--user", "alice", "--password-command",
                            "cat " + dir.File("wrong")});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "qln: 127.0.0.1 refused the user name or password\n");
    // The password must not show up in a message.
    EXPECT_EQ(o.err.find("not the password"), std::string::npos);
    EXPECT_EQ(ReadBytes(list), before);
    // A refused run does not even leave the .sync file behind.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"home.qln", "wrong"}));
    EXPECT_EQ(server.Count(), 0u);

    // A server on another loopback address sends the client to this one:
    // followed, but without the password, which was never even asked for.
    WriteBytes(dir.File("redirect.py"), "import http.server, sys\n"
                                        "class R(http.server.BaseHTTPRequestHandler):\n"
                                        "    def answer(self):\n"
                                        "        self.send_response(301)\n"
                                        "        self.send_header('Location', sys.argv[2])\n"
                                        "        self.send_header('Content-Length', '0')\n"
                                        "        self.end_headers()\n"
                                        "    do_PROPFIND = do_REPORT = do_GET = do_PUT = answer\n"
                                        "    def log_message(self, *args):\n"
                                        "        pass\n"
                                        "s = http.server.HTTPServer(('127.0.0.2', 0), R)\n"
                                        "print(s.server_address[1], flush=True)\n"
                                        "s.serve_forever()\n");
    // With -I Python ignores its environment variables and the user's own modules. The script
    // reads the target of the redirect as its second argument, so the one before it has to stay.
    QProcess redirect;
    redirect.start("/usr/bin/python3", {"-I", QString::fromStdString(dir.File("redirect.py")), "0",
                                        QString::fromStdString(server.Book())});
    // The script prints its port once the socket is listening and flushes it, so a readable line
    // means that it can be reached.
    ASSERT_TRUE(redirect.waitForReadyRead(20000));
    const std::string port = redirect.readLine().trimmed().toStdString();
    // Running this command leaves a file behind and prints the right password. A missing file
    // therefore proves that the command was not run, and the right password rules out a failure
    // for any other reason than the redirect.
    WriteBytes(dir.File("asked.sh"),
               "#!/bin/sh\ntouch " + dir.File("asked") + "\ncat " + server.PasswordFile() + "\n");
    // The file is run as a program and needs its execute permission.
    std::filesystem::permissions(dir.File("asked.sh"), std::filesystem::perms::owner_all);
    o = Qln({"sync", list, "http://127.0.0.2:" + port + "/", "--user", "alice",
             "--password-command", dir.File("asked.sh")});
    redirect.kill();
    redirect.waitForFinished();
    EXPECT_EQ(o.status, 2);
    // The redirect was followed: the server asking is the one it points to, while the password is
    // bound to the host given on the command line.
    EXPECT_EQ(o.err, "qln: 127.0.0.1 asks for a password, which goes only to 127.0.0.2\n");
    EXPECT_FALSE(testsupport::Exists(dir.File("asked")));
    EXPECT_EQ(ReadBytes(list), before);
}

// Another device changes a card the moment before qln writes it: the server
// answers 412, and the run reads the card again and keeps both versions.
TEST_P(ServerSync, ACardChangedJustBeforeTheWriteIsNeverOverwritten) {
    QProcess meddler;
    meddler.start("/usr/bin/python3", {"-I", MEDDLER, QString::fromStdString(server.Root())});
    ASSERT_TRUE(meddler.waitForReadyRead(20000));
    const std::string port = meddler.readLine().trimmed().toStdString();
    // qln is sent to the meddler's port, with the book's path unchanged. The helpers still ask the
    // real server, so they see what was truly stored.
    std::vector<std::string> args = {
        "sync", list, "http://127.0.0.1:" + port + server.Book().substr(server.Root().size() - 1)};
    for (const std::string& c : server.Credentials())
        args.push_back(c);
    Add({"Adams", "", "555-0100"});
    // The first upload goes through the meddler without a conflict and gives both sides a version
    // they agree on.
    ASSERT_EQ(Qln(args).out,
              "added 0, changed 0, removed 0 here; added 1, changed 0, removed 0 on the server\n");
    const std::string href = HrefOf("ADAMS");
    Delete("ADAMS");
    Add({"Adams", "", "555-0122"});
    // When this run starts, only the list has changed; the other change comes in while it is under
    // way.
    const ProcessOutcome o = Qln(args);
    meddler.kill();
    meddler.waitForFinished();
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
              "ADAMS: changed here and on the server; both versions are kept\n"
              "added 1, changed 0, removed 0 here; added 1, changed 0, removed 0 on the server\n");
    // The version with the old number and the note is the meddler's, the one with 555-0122 is the
    // edit made here.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"ADAMS,,555-0100,,,,,from the phone",
                                                "ADAMS,,555-0122,,,,,"}));
    // The card's own address keeps the other device's version. The edit made here went into a
    // second card instead of over it.
    EXPECT_NE(CardAt(href).text.find("NOTE:from the phone\n"), std::string::npos);
    EXPECT_EQ(server.Count(), 2u);
}

// A server whose answer is not well-formed XML: said so, and nothing done.
TEST(ServerAnswers, OneThatIsNotWellFormedXmlIsSaidAndChangesNothing) {
    TempDir dir;
    const std::string list = dir.File("home.qln");
    // The list is written directly, as no real server takes part in this test.
    WriteBytes(list, testsupport::ListImage({"ADAMS"}));
    WriteBytes(dir.File("bad.py"),
               "import http.server\n"
               "class B(http.server.BaseHTTPRequestHandler):\n"
               "    def do_PROPFIND(self):\n"
               "        self.rfile.read(int(self.headers.get('Content-Length') or 0))\n"
               "        body = b'<?xml version=\"1.0\"?><multistatus xmlns=\"DAV:\"><response>'\n"
               "        self.send_response(207)\n"
               "        self.send_header('Content-Length', str(len(body)))\n"
               "        self.end_headers()\n"
               "        self.wfile.write(body)\n"
               "    def log_message(self, *args):\n"
               "        pass\n"
               "s = http.server.HTTPServer(('127.0.0.1', 0), B)\n"
               "print(s.server_address[1], flush=True)\n"
               "s.serve_forever()\n");
    QProcess bad;
    // The script's body stops inside an open element, but its Content-Length fits the bytes sent.
    // So the transfer itself succeeds and only the XML is at fault.
    bad.start("/usr/bin/python3", {"-I", QString::fromStdString(dir.File("bad.py"))});
    ASSERT_TRUE(bad.waitForReadyRead(20000));
    const std::string url = "http://127.0.0.1:" + bad.readLine().trimmed().toStdString() + "/";
    const ProcessOutcome o = Qln({"sync", list, url});
    bad.kill();
    bad.waitForFinished();
    EXPECT_EQ(o.status, 2);
    // rfind() from position 0 tests for a beginning; what follows is the parser's own wording and
    // is left open.
    EXPECT_EQ(
        o.err.rfind("qln: the server's answer to PROPFIND of " + url + " is not well-formed: ", 0),
        0u)
        << o.err;
    EXPECT_EQ(testsupport::NamesOf(ReadBytes(list)), std::vector<std::string>{"ADAMS"});
    // No .sync file appears, so a later sync starts as if this one had not been.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"bad.py", "home.qln"}));
}

// Runs each ServerSync test once per server.
INSTANTIATE_TEST_SUITE_P(Servers, ServerSync,
                         ::testing::Values(ServerKind::Radicale, ServerKind::Xandikos),
                         [](const auto& info) {
                             // Puts the server's name in place of a number at the end of the
                             // test's name. These names must differ, so a further kind of server
                             // needs one of its own here.
                             return info.param == ServerKind::Radicale ? "Radicale" : "Xandikos";
                         });

} // namespace
