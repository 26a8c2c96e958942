// qln run as a separate program on list files in a temporary folder.
#include "store/listformat.h"
#include "support/listimage.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

namespace {

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// The environment of this process with the given variables ("NAME=value")
// set over it.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& s : set)
            replaced = replaced || entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

// Starts qln with exactly these arguments (no shell), its output into files
// of the folder; env sets variables of its environment over this one's.
Outcome RunQln(const TempDir& dir, const std::vector<std::string>& args,
               const std::vector<std::string>& env = {}) {
    std::vector<char*> argv;
    std::string program = QLN_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopies = EnvironmentWith(env);
    std::vector<char*> envp;
    for (std::string& e : envCopies)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string outPath = dir.File(".qln-out");
    std::string errPath = dir.File(".qln-err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    Outcome o;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return o;
    int status = 0;
    waitpid(pid, &status, 0);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = ReadBytes(outPath);
    o.err = ReadBytes(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return o;
}

std::string Record(const std::string& name) {
    store::ListingFields f;
    f.values[store::Name] = name;
    return store::EncodeListing(f, 1);
}

const char* const Header = "name,type,phone,fax,address,website,email,notes\r\n";

// A list made by qln itself: ADAMS, CLARK, TAYLOR.
std::string MakeList(const TempDir& dir, const std::string& name) {
    std::string path = dir.File(name);
    EXPECT_EQ(RunQln(dir, {"new", path}).status, 0);
    for (const char* n : {"TAYLOR", "ADAMS", "CLARK"})
        EXPECT_EQ(RunQln(dir, {"add", path, n}).status, 0);
    return path;
}

struct CommandCase {
    std::vector<std::string> args; // {list}, {short}, {unordered}, {missing}, {csv} are files
    int status;
    std::string out;     // exact standard output
    std::string errHead; // standard error starts with this
};

// Texts cross qln's edge in the code page of the user's locale.
const std::vector<std::string> Russian = {"LC_ALL=ru_RU.UTF-8"};
const std::vector<std::string> Western = {"LC_ALL=C", "LC_CTYPE=", "LANG="};
const std::vector<std::string> Japanese = {"LC_ALL=ja_JP.UTF-8"};

TEST(QlnCommands, StatusOutputAndFileOnEveryCase) {
    TempDir dir;
    const std::string list = ReadBytes(MakeList(dir, "template.qln"));
    const std::string unordered = store::BlankFileImage() + Record("ZED") + Record("ADAMS");
    // Adding places a name by the leading part of each stored name that is as
    // long as its own, so a stored name that begins with a space sorts apart
    // from its trimmed text: no merge can stand for the adds.
    const std::string spaced = store::BlankFileImage() + Record("   Z");
    const CommandCase cases[] = {
        {{}, 2, "", "usage: qln"},
        {{"frobnicate", "{list}"}, 2, "", "qln: unknown command"},
        {{"new", "{list}"}, 2, "", "qln: "},
        {{"new"}, 2, "", "qln: wrong number"},
        {{"add", "{list}"}, 2, "", "qln: wrong number"},
        {{"add", "{list}", "A", "2", "3", "4", "5", "6", "7", "8", "9"},
         2,
         "",
         "qln: wrong number"},
        {{"add", "{list}", " \t "}, 2, "", "qln: the name is empty"},
        // What lies past the field's width would be cut off: refused, and
        // blank once cut.
        {{"add", "{list}", std::string(40, ' ') + "X"}, 2, "", "qln: the name is 41 bytes"},
        {{"add", "--cut", "{list}", std::string(40, ' ') + "X"}, 2, "", "qln: the name is empty"},
        {{"add", "{list}", "X", "", std::string(21, '5')}, 2, "", "qln: the phone is 21 bytes"},
        {{"add", "{list}", "\xCE\xA9MEGA"}, 2, "", "qln: the name holds"},
        {{"add", "{list}", "X", "T", "P", "F", "A", "W", "E", "\xE2\x86\x92"},
         2,
         "",
         "qln: the notes"},
        {{"add", "{short}", "X"}, 2, "", "qln: "},
        {{"add", "{missing}", "X"}, 2, "", "qln: "},
        {{"add", "{list}", "BAKER"}, 0, "1\n", ""},
        {{"add", "{list}", "ZZZ", "T", "P", "F", "A", "W", "E", "N"}, 0, "3\n", ""},
        {{"add", "{list}", "CLARK"}, 0, "1\n", ""},
        {{"delete", "{list}", "x1"}, 2, "", "qln: record number"},
        {{"delete", "{list}", ""}, 2, "", "qln: record number"},
        {{"delete", "{list}", "-1"}, 2, "", "qln: record number -1 is negative"},
        {{"delete", "{list}", "3"}, 2, "", "qln: record number 3"},
        {{"delete", "{list}", "99999999999999999999"}, 2, "", "qln: record number"},
        {{"delete", "{short}", "0"}, 2, "", "qln: "},
        {{"delete", "{list}", "2"}, 0, "", ""},
        {{"export", "{missing}"}, 2, "", "qln: "},
        {{"export", "{list}"},
         0,
         std::string(Header) + "ADAMS,,,,,,,\r\nCLARK,,,,,,,\r\nTAYLOR,,,,,,,\r\n",
         ""},
        {{"import", "{list}", "{missing}"}, 2, "", "qln: "},
        {{"import", "{short}", "{csv}"}, 2, "", "qln: "},
        {{"import", "{unordered}", "{csv}"}, 2, "", "qln: "},
        {{"import", "{spaced}", "{csv}"}, 2, "", "qln: "},
        {{"check", "{list}"}, 0, "ok\n", ""},
        {{"check", "{missing}"}, 2, "", "qln: "},
    };
    for (const CommandCase& c : cases) {
        std::vector<std::string> args;
        for (const std::string& a : c.args)
            args.push_back(a == "{list}"        ? dir.File("l.qln")
                           : a == "{short}"     ? dir.File("short.qln")
                           : a == "{unordered}" ? dir.File("u.qln")
                           : a == "{spaced}"    ? dir.File("s.qln")
                           : a == "{missing}"   ? dir.File("missing.qln")
                           : a == "{csv}"       ? dir.File("in.csv")
                                                : a);
        std::string trace;
        for (const std::string& a : c.args)
            trace += a + " ";
        SCOPED_TRACE(trace);
        WriteBytes(dir.File("l.qln"), list);
        WriteBytes(dir.File("short.qln"), store::BlankFileImage().substr(0, 2065));
        WriteBytes(dir.File("u.qln"), unordered);
        WriteBytes(dir.File("s.qln"), spaced);
        WriteBytes(dir.File("in.csv"), std::string(Header) + "NEW,,,,,,,\r\n");
        Outcome o = RunQln(dir, args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err.substr(0, c.errHead.size()), c.errHead) << o.err;
        if (c.errHead.empty()) {
            EXPECT_EQ(o.err, "");
        } else if (c.errHead.rfind("qln: ", 0) == 0) {
            EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
        }
        if (c.status != 0) {
            EXPECT_EQ(ReadBytes(dir.File("l.qln")), list);
            EXPECT_EQ(ReadBytes(dir.File("u.qln")), unordered);
            EXPECT_EQ(ReadBytes(dir.File("s.qln")), spaced);
            EXPECT_FALSE(testsupport::Exists(dir.File("missing.qln")));
        }
    }
}

// A list that another program is changing is waited for, 30 seconds, then
// refused with the wait in the message and left as it was.
TEST(QlnCommands, AListAnotherProgramChangesIsWaitedForThirtySecondsThenRefused) {
    TempDir dir;
    const std::string list = dir.File("l.qln");
    const std::string image = testsupport::ListImage({"ADAMS"});
    WriteBytes(list, image);
    const int fd = ::open(list.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const Outcome o = RunQln(dir, {"add", list, "BAKER"});
    ::close(fd);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "qln: Cannot change file \"" + list +
                         "\": another program is changing it (waited 30 seconds)\n");
    EXPECT_EQ(ReadBytes(list), image);
}

TEST(QlnCommands, NewWritesTheBlankListAndCheckFindsDisorder) {
    TempDir dir;
    Outcome o = RunQln(dir, {"new", dir.File("b.qln")});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(ReadBytes(dir.File("b.qln")), store::BlankFileImage());

    WriteBytes(dir.File("u.qln"), store::BlankFileImage() + Record("ZED") + Record("ADAMS"));
    o = RunQln(dir, {"check", dir.File("u.qln")});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out, "");
}

// The rows of the import test as qln add takes them: every value already
// trimmed, the name longer than its field only where the test says so.
const std::vector<std::vector<std::string>> ImportRows = {
    {"SMITH", "PLUMBER", "555-0101", "", "1 High St\r\nSpringfield", "", "", "first smith"},
    {"JONES, \"JJ\"", "", "555-0102", "555-0103", "", "jj.example", "jj@example.com", ""},
    {"SMITH", "", "", "", "2 Low St", "", "", "second smith"},
    {"ADAMS", "", "", "", "", "", "", "caf\xC3\xA9 \xE2\x82\xAC"},
    {"A NAME THAT IS LONGER THAN FORTY CHARACTERS IN ALL", "", "", "", "", "", "", ""},
    {"SMITH", "", "", "", "", "", "", "third smith"},
    {"ZETA", "", "", "", "", "", "", ""},
};

std::string Quote(const std::string& v) {
    std::string q = "\"";
    for (char c : v)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

TEST(QlnImport, EqualsAddingTheRowsOneByOne) {
    TempDir dir;
    std::string csv = Header;
    for (const auto& row : ImportRows) {
        for (std::size_t f = 0; f < row.size(); ++f) {
            // Surrounding spaces go, as a read of the field would trim them.
            std::string v = f == 7 && !row[f].empty() ? "  " + row[f] + " " : row[f];
            csv +=
                (f ? "," : "") + (v.find_first_of(",\"\r\n ") != std::string::npos ? Quote(v) : v);
        }
        csv += "\r\n";
    }
    WriteBytes(dir.File("in.csv"), csv);

    std::string imported = MakeList(dir, "i.qln");
    std::string added = MakeList(dir, "a.qln");
    // The long name is cut by both, which say so.
    Outcome o = RunQln(dir, {"import", "--cut", imported, dir.File("in.csv")});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "qln: cut 1 value to the width of its field\n");
    for (const auto& row : ImportRows) {
        std::vector<std::string> args = {"add", "--cut", added};
        args.insert(args.end(), row.begin(), row.end());
        ASSERT_EQ(RunQln(dir, args).status, 0);
    }
    EXPECT_EQ(ReadBytes(imported), ReadBytes(added));
    EXPECT_EQ(RunQln(dir, {"check", imported}).status, 0);
}

// A list of a few megabytes, rows sorting into its middle and after its end:
// the records before the first row are taken as they are, and the rest
// follow, each row before the records of an equal or greater name, with the
// trailing piece after them.
TEST(QlnImport, RowsGoAfterALongUnchangedPrefix) {
    TempDir dir;
    std::vector<store::ListingFields> listings;
    for (int k = 0; k < 6000; ++k)
        listings.push_back(testsupport::Listing("N" + std::to_string(100000 + k)));
    const std::string tail = "tail";
    WriteBytes(dir.File("l.qln"), testsupport::ListingsImage(listings, tail));
    WriteBytes(dir.File("in.csv"), std::string(Header) + "ZED,,1,,,,,\r\nN104000,,2,,,,,\r\n");
    Outcome o = RunQln(dir, {"import", dir.File("l.qln"), dir.File("in.csv")});
    ASSERT_EQ(o.status, 0) << o.err;
    listings.insert(listings.begin() + 4000, testsupport::Listing("N104000", "2"));
    listings.push_back(testsupport::Listing("ZED", "1"));
    EXPECT_TRUE(ReadBytes(dir.File("l.qln")) == testsupport::ListingsImage(listings, tail));
}

TEST(QlnImport, RefusesBadRowsNamingThem) {
    struct Case {
        std::string csv;
        std::string errPart;
    };
    const Case cases[] = {
        {"", "header"},
        {"name,type,phone\r\nA,B,C\r\n", "header"},
        {std::string(Header) + "A,,,,,,,\r\nB,,,,,,\r\n", "row 3"},
        {std::string(Header) + "A,,,,,,,\r\n\"B,,,,,,,\r\n", "row 3"},
        {std::string(Header) + "A,,,,,,,\r\nB,x\"y,,,,,,\r\n", "row 3"},
        {std::string(Header) + "A,,,,,,,\r\n\"B\"x,,,,,,,\r\n", "row 3"},
        {std::string(Header) + "A,,,,,,,\r\n  ,,,,,,,\r\n", "row 3"},
        {std::string(Header) + "A,,,,\"1 Road\r\nTown\",,,\r\nB,,,,,,,\xCE\xA9\r\n",
         "row 3 (line 4)"},
    };
    TempDir dir;
    const std::string list = ReadBytes(MakeList(dir, "l.qln"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        WriteBytes(dir.File("in.csv"), c.csv);
        Outcome o = RunQln(dir, {"import", dir.File("l.qln"), dir.File("in.csv")});
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err.rfind("qln: ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find(c.errPart), std::string::npos) << o.err;
        EXPECT_EQ(ReadBytes(dir.File("l.qln")), list);
    }
}

TEST(QlnImport, ExportThenImportIntoANewListRoundTrips) {
    TempDir dir;
    std::string path = dir.File("src.qln");
    ASSERT_EQ(RunQln(dir, {"new", path}).status, 0);
    const std::vector<std::vector<std::string>> rows = {
        {"O'BRIEN, \"OB\"", "PUB", "555 0100", "", "Quay 1\r\nCork", "ob.example", "",
         "caf\xC3\xA9"},
        {"ADAMS", "", "", "", "", "", "", "line one\r\nline two"},
        {"ZULU", "T", "", "", "", "", "", ""},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args = {"add", path};
        args.insert(args.end(), row.begin(), row.end());
        ASSERT_EQ(RunQln(dir, args).status, 0);
    }
    Outcome exported = RunQln(dir, {"export", path});
    ASSERT_EQ(exported.status, 0);
    EXPECT_EQ(exported.out.substr(0, exported.out.find("\r\n") + 2), Header);
    EXPECT_NE(exported.out.find("\"O'BRIEN, \"\"OB\"\"\",PUB,"), std::string::npos);
    EXPECT_NE(exported.out.find("\"Quay 1\r\nCork\""), std::string::npos);
    WriteBytes(dir.File("out.csv"), exported.out);

    std::string copy = dir.File("copy.qln");
    ASSERT_EQ(RunQln(dir, {"new", copy}).status, 0);
    Outcome o = RunQln(dir, {"import", copy, dir.File("out.csv")});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadBytes(copy), ReadBytes(path));
    EXPECT_EQ(RunQln(dir, {"export", copy}).out, exported.out);
}

// A value whose one special character is a quote, a comma, a CR or an LF is
// quoted on export, so that importing the export gives the same list again.
TEST(QlnImport, ValuesOfOneSpecialCharacterRoundTrip) {
    struct Case {
        const char* what;
        std::vector<std::string> row; // as qln add takes it
        std::string exported;         // its line of the export
    } cases[] = {
        {"a quote in a name", {"O\"BRIEN"}, "\"O\"\"BRIEN\",,,,,,,\r\n"},
        {"a quote alone", {"QUOTE", "\""}, "QUOTE,\"\"\"\",,,,,,\r\n"},
        {"a comma alone", {"COMMA", ","}, "COMMA,\",\",,,,,,\r\n"},
        {"a comma in a name", {"SMITH, J"}, "\"SMITH, J\",,,,,,,\r\n"},
        {"CR LF in an address",
         {"CRLF", "", "", "", "ONE\r\nTWO"},
         "CRLF,,,,\"ONE\r\nTWO\",,,\r\n"},
        {"a CR alone", {"CR", "", "", "", "", "", "", "A\rB"}, "CR,,,,,,,\"A\rB\"\r\n"},
        {"an LF alone", {"LF", "", "", "", "", "", "", "A\nB"}, "LF,,,,,,,\"A\nB\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File("src.qln");
        ASSERT_EQ(RunQln(dir, {"new", path}).status, 0);
        std::vector<std::string> args = {"add", path};
        args.insert(args.end(), c.row.begin(), c.row.end());
        ASSERT_EQ(RunQln(dir, args).status, 0);
        Outcome exported = RunQln(dir, {"export", path});
        ASSERT_EQ(exported.status, 0) << exported.err;
        EXPECT_EQ(exported.out, Header + c.exported);
        WriteBytes(dir.File("out.csv"), exported.out);

        const std::string copy = dir.File("copy.qln");
        ASSERT_EQ(RunQln(dir, {"new", copy}).status, 0);
        Outcome o = RunQln(dir, {"import", copy, dir.File("out.csv")});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(ReadBytes(copy), ReadBytes(path));
    }
}

// The export for spreadsheets: a byte-order mark, so that the texts read as
// UTF-8, and a "'" before each value a spreadsheet would take as a formula.
TEST(QlnExport, ForASpreadsheetMarksTheEncodingAndKeepsFormulasFromRunning) {
    TempDir dir;
    const std::string list = dir.File("l.qln");
    ASSERT_EQ(RunQln(dir, {"new", list}, Western).status, 0);
    const std::vector<std::vector<std::string>> rows = {
        {"=HYPERLINK(\"http://x.example\",\"ok\")", "+TYPE", "+44 20 7946 0000", "-1", "@home",
         "w=1", "a@b.example", "=1,2"},
        {"M\xC3\xBCLLER", "A-B", "555-0101"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args = {"add", list};
        args.insert(args.end(), row.begin(), row.end());
        ASSERT_EQ(RunQln(dir, args, Western).status, 0);
    }
    Outcome o = RunQln(dir, {"export", "--spreadsheet", list}, Western);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "\xEF\xBB\xBF" + std::string(Header) +
                         "\"'=HYPERLINK(\"\"HTTP://X.EXAMPLE\"\",\"\"OK\"\")\",'+TYPE,"
                         "'+44 20 7946 0000,'-1,'@home,w=1,a@b.example,\"'=1,2\"\r\n"
                         "M\xC3\x9CLLER,A-B,555-0101,,,,,\r\n");
    // The plain export stays as it was, for import.
    o = RunQln(dir, {"export", list}, Western);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.substr(0, std::string(Header).size() + 2), std::string(Header) + "\"=");
    o = RunQln(dir, {"export", "--spreadsheet", "--vcard", list}, Western);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "qln: --spreadsheet writes CSV; it cannot go with --vcard\n");
}

// The names of add and import are stored as the program's name edit makes
// them, in the capitals the code page holds, so that a list made by a script
// sorts and is found as one made in the program; --keep-case keeps them.
TEST(QlnNames, StoredInTheCapitalsOfTheNameEditUnlessKeptAsGiven) {
    struct Case {
        std::string given, capitals; // UTF-8
    };
    const Case cases[] = {
        {"smith john", "SMITH JOHN"},
        {"M\xC3\xBCller", "M\xC3\x9CLLER"}, // ü has its capital in Windows-1252
        {"stra\xC3\x9F"
         "e",
         "STRA\xC3\x9F"
         "E"},                              // ß has no single capital
        {"\xC3\xBFves", "\xC5\xB8VES"},     // ÿ: Ÿ is 0x9F in Windows-1252
        {"\xC2\xB5-tech", "\xC2\xB5-TECH"}, // µ: Greek Mu is not in it
        {"ZED", "ZED"},
    };
    TempDir dir;
    std::string csv = Header, vcf;
    for (const Case& c : cases) {
        csv += c.given + ",,,,,,,\r\n";
        vcf += "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:" + c.given + "\r\nEND:VCARD\r\n";
    }
    WriteBytes(dir.File("in.csv"), csv);
    WriteBytes(dir.File("in.vcf"), vcf);
    for (bool keep : {false, true}) {
        std::vector<std::string> expected;
        for (const Case& c : cases)
            expected.push_back(keep ? c.given : c.capitals);
        std::sort(expected.begin(), expected.end());
        for (const char* way : {"add", "in.csv", "in.vcf"}) {
            SCOPED_TRACE(std::string(way) + (keep ? " --keep-case" : ""));
            const std::string list = dir.File(std::string(way) + (keep ? "-kept" : "") + ".qln");
            ASSERT_EQ(RunQln(dir, {"new", list}, Western).status, 0);
            std::vector<std::string> options;
            if (keep)
                options.push_back("--keep-case");
            if (std::string(way) == "add") {
                for (const Case& c : cases) {
                    std::vector<std::string> args = {"add", list, c.given};
                    args.insert(args.end(), options.begin(), options.end());
                    Outcome o = RunQln(dir, args, Western);
                    ASSERT_EQ(o.status, 0) << o.err;
                }
            } else {
                std::vector<std::string> args = {"import", list, dir.File(way)};
                args.insert(args.end(), options.begin(), options.end());
                Outcome o = RunQln(dir, args, Western);
                ASSERT_EQ(o.status, 0) << o.err;
            }
            Outcome exported = RunQln(dir, {"export", list}, Western);
            ASSERT_EQ(exported.status, 0) << exported.err;
            std::vector<std::string> names;
            std::size_t at = exported.out.find("\r\n") + 2;
            for (std::size_t end; (end = exported.out.find("\r\n", at)) != std::string::npos;
                 at = end + 2)
                names.push_back(exported.out.substr(at, exported.out.find(',', at) - at));
            EXPECT_EQ(RunQln(dir, {"check", list}, Western).status, 0);
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, expected);
        }
    }
}

TEST(QlnCodePage, AddAndExportInTheCodePageOfTheLocale) {
    TempDir dir;
    // "Иванов", "Сидоров" and "ул. Ленина" in UTF-8 and in Windows-1251.
    const std::string ivanov = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2";
    const std::string sidorov = "\xD0\xA1\xD0\xB8\xD0\xB4\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB2";
    const std::string street = "\xD1\x83\xD0\xBB. \xD0\x9B\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xBD\xD0\xB0";
    // "ИВАНОВ": the name in the capitals of the code page, unless kept as given.
    const std::string ivanovCapitals = "\xD0\x98\xD0\x92\xD0\x90\xD0\x9D\xD0\x9E\xD0\x92";
    const std::string path = dir.File("l.qln");
    ASSERT_EQ(RunQln(dir, {"new", path}, Russian).status, 0);
    Outcome o = RunQln(dir, {"add", "--keep-case", path, sidorov, "", "555-0101"}, Russian);
    ASSERT_EQ(o.status, 0) << o.err;
    o = RunQln(dir, {"add", path, ivanov, "", "", "", street}, Russian);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "0\n");
    EXPECT_EQ(
        testsupport::NamesOf(ReadBytes(path)),
        (std::vector<std::string>{"\xC8\xC2\xC0\xCD\xCE\xC2", "\xD1\xE8\xE4\xEE\xF0\xEE\xE2"}));

    o = RunQln(dir, {"export", path}, Russian);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, std::string(Header) + ivanovCapitals + ",,,," + street + ",,,\r\n" + sidorov +
                         ",,555-0101,,,,,\r\n");
    EXPECT_EQ(RunQln(dir, {"check", path}, Russian).status, 0);

    // What Windows-1251 cannot hold is refused by its name, the file unchanged.
    const std::string before = ReadBytes(path);
    o = RunQln(dir, {"add", path, "\xCE\xA9MEGA"}, Russian);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "qln: the name holds a character that Windows-1251 cannot hold\n");
    // In a Western locale the Cyrillic name is refused, never stored as "?".
    o = RunQln(dir, {"add", path, ivanov}, Western);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "qln: the name holds a character that Windows-1252 cannot hold\n");
    EXPECT_EQ(ReadBytes(path), before);
}

TEST(QlnCodePage, ACyrillicFolderAndFileName) {
    TempDir dir;
    // "Папка/Список.qln"
    const std::string folder = dir.File("\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string path = folder + "/\xD0\xA1\xD0\xBF\xD0\xB8\xD1\x81\xD0\xBE\xD0\xBA.qln";
    ASSERT_EQ(RunQln(dir, {"new", path}, Russian).status, 0);
    Outcome o = RunQln(dir, {"add", path, "ADAMS"}, Russian);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(testsupport::NamesOf(ReadBytes(path)), std::vector<std::string>{"ADAMS"});
    // Where the code page cannot hold the name, the file name is refused.
    o = RunQln(dir, {"add", path, "BAKER"}, Western);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "qln: the file name holds a character that Windows-1252 cannot hold\n");
}

// Cut to its field's width (--cut), a name never keeps half a character;
// import cuts as add does.
TEST(QlnCodePage, CutsInADoubleByteCodePageKeepWholeCharacters) {
    TempDir dir;
    std::string name = "A";
    for (int i = 0; i < 20; ++i)
        name += "\xE6\x97\xA5"; // one kanji: two bytes in Windows-932
    std::string stored = "A";
    for (int i = 0; i < 19; ++i)
        stored += "\x93\xFA";
    const std::string added = dir.File("a.qln");
    const std::string imported = dir.File("i.qln");
    ASSERT_EQ(RunQln(dir, {"new", added}, Japanese).status, 0);
    ASSERT_EQ(RunQln(dir, {"new", imported}, Japanese).status, 0);
    Outcome o = RunQln(dir, {"add", added, name}, Japanese);
    EXPECT_EQ(o.err, "qln: the name is 41 bytes in Windows-932, longer than its field of 40; "
                     "--cut cuts it to its field\n");
    o = RunQln(dir, {"add", "--cut", added, name}, Japanese);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(testsupport::NamesOf(ReadBytes(added)), std::vector<std::string>{stored});

    WriteBytes(dir.File("in.csv"), std::string(Header) + name + ",,,,,,,\r\n");
    o = RunQln(dir, {"import", "--cut", imported, dir.File("in.csv")}, Japanese);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadBytes(imported), ReadBytes(added));
    o = RunQln(dir, {"export", added}, Japanese);
    EXPECT_EQ(o.out, std::string(Header) + name.substr(0, 1 + 19 * 3) + ",,,,,,,\r\n");
}

} // namespace
