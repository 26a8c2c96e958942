// qln import of values the list cannot take as given (refused, cut or left
// out, each said), and of files large enough to be sorted in many runs: the
// runs give the list that one sort in memory and that adding the rows one by
// one give, and leave nothing behind, even when the import is killed.
#include "commands.h"
#include "csv.h"
#include "refusal.h"

#include "platform/filehooks.h"
#include "shared/codepage.h"
#include "store/listcheck.h"
#include "store/listformat.h"
#include "support/filefaults.h"
#include "support/listimage.h"
#include "support/process.h"
#include "support/scopedcodepage.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::ProcessOutcome;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

const char* const Header = "name,type,phone,fax,address,website,email,notes\r\n";
const std::vector<std::string> Western = {"LC_ALL=C", "LC_CTYPE=", "LANG="};

ProcessOutcome Qln(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {QLN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProgram(argv, Western);
}

// The scratch files of the folder's lists.
std::vector<std::string> ScratchFiles(const TempDir& dir) {
    std::vector<std::string> out;
    for (const std::string& name : dir.Entries())
        if (name.rfind(".quillon-", 0) == 0)
            out.push_back(name);
    return out;
}

std::string WithOptions(const std::string& command, const std::vector<std::string>& options) {
    std::string s = command;
    for (const std::string& o : options)
        s += " " + o;
    return s;
}

// A file of rows that the list cannot take as they are, in either format:
// the second holds an e-mail address of 57 bytes, the third a name in
// Cyrillic, which Windows-1252 cannot hold.
struct ImportFile {
    const char* format;
    std::string text;
    std::string second; // how the messages name the second row or card
    std::string third;
};

const std::string LongEmail = "someone.with.a.really.long.address@subdomain.example.org";

std::vector<ImportFile> Files(const std::string& csv, const std::string& vcf) {
    const std::string begin = "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    return {
        {"CSV",
         std::string(Header) + "ADAMS,,,,,,,\r\nBAKER,,555,,,,\"" + LongEmail +
             "\",\r\n\xD0\x96\xD0\xA3\xD0\x9A,,,,,,,\r\nCLARK,,,,,,,\r\n",
         csv + " row 3 (line 3)", csv + " row 4 (line 4)"},
        {"vCards",
         begin + "FN:Adams\r\nEND:VCARD\r\n" + begin + "FN:Baker\r\nTEL:555\r\nEMAIL:" + LongEmail +
             "\r\nEND:VCARD\r\n" + begin + "FN:\xD0\x96\xD0\xA3\xD0\x9A\r\nEND:VCARD\r\n" + begin +
             "FN:Clark\r\nEND:VCARD\r\n",
         vcf + " card 2 (line 9)", vcf + " card 3 (line 13)"},
    };
}

} // namespace

// Without an option the first such row refuses the file, and the list stays
// as it was; --cut cuts the long value and says so, the character still
// refuses; --skip leaves out both and names each; both options together cut
// the one and leave out the other.
TEST(QlnImportRules, ALongValueOrAForeignCharacterIsRefusedCutOrLeftOut) {
    TempDir dir;
    const std::string list = dir.File("l.qln");
    const std::string csv = dir.File("in.csv"), vcf = dir.File("in.vcf");
    const std::string cutEmail = LongEmail.substr(0, 40);
    const std::string tooLong =
        ": the email is 56 bytes in Windows-1252, longer than its field of 40";
    const std::string foreign = ": the name holds a character that Windows-1252 cannot hold";
    for (const ImportFile& file : Files(csv, vcf)) {
        struct Case {
            std::vector<std::string> options;
            int status;
            std::string err;
            std::vector<std::string> names;
            std::string bakersEmail;
        } cases[] = {
            {{}, 2, "qln: " + file.second + tooLong + "\n", {}, ""},
            {{"--cut"}, 2, "qln: " + file.third + foreign + "\n", {}, ""},
            {{"--skip"},
             0,
             "qln: left out " + file.second + tooLong + "\nqln: left out " + file.third + foreign +
                 "\n",
             {"ADAMS", "CLARK"},
             ""},
            {{"--cut", "--skip"},
             0,
             "qln: left out " + file.third + foreign +
                 "\nqln: cut 1 value to the width of its field\n",
             {"ADAMS", "BAKER", "CLARK"},
             cutEmail},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(WithOptions(file.format, c.options));
            WriteBytes(list, store::BlankFileImage());
            const std::string& path = file.format[0] == 'C' ? csv : vcf;
            WriteBytes(path, file.text);
            std::vector<std::string> args = {"import"};
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.push_back(list);
            args.push_back(path);
            const ProcessOutcome o = Qln(args);
            EXPECT_EQ(o.status, c.status);
            EXPECT_EQ(o.err, c.err);
            const std::string bytes = ReadBytes(list);
            EXPECT_EQ(testsupport::NamesOf(bytes), c.names);
            if (!c.bakersEmail.empty()) {
                const ProcessOutcome exported = Qln({"export", list});
                EXPECT_NE(exported.out.find("BAKER,,555,,,," + c.bakersEmail + ",\r\n"),
                          std::string::npos)
                    << exported.out;
            }
            EXPECT_TRUE(ScratchFiles(dir).empty());
        }
    }
}

// add refuses a long value the same way, and cuts it with --cut.
TEST(QlnImportRules, AddRefusesALongValueOrCutsIt) {
    TempDir dir;
    const std::string list = dir.File("l.qln");
    WriteBytes(list, store::BlankFileImage());
    ProcessOutcome o = Qln({"add", list, "BAKER", "", "555", "", "", "", LongEmail});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "qln: the email is 56 bytes in Windows-1252, longer than its field of 40; "
                     "--cut cuts it to its field\n");
    EXPECT_EQ(ReadBytes(list), store::BlankFileImage());
    o = Qln({"add", "--cut", list, "BAKER", "", "555", "", "", "", LongEmail});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "0\n");
    EXPECT_EQ(o.err, "qln: cut 1 value to the width of its field\n");
    EXPECT_EQ(Qln({"export", list}).out,
              std::string(Header) + "BAKER,,555,,,," + LongEmail.substr(0, 40) + ",\r\n");
}

// A header row that is not CSV is refused by the name of its file.
TEST(QlnImportRules, AMalformedHeaderRowNamesItsFile) {
    TempDir dir;
    WriteBytes(dir.File("l.qln"), store::BlankFileImage());
    WriteBytes(dir.File("in.csv"), "\"name,type\r\n");
    const ProcessOutcome o = Qln({"import", dir.File("l.qln"), dir.File("in.csv")});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err,
              "qln: " + dir.File("in.csv") + " row 1 (line 1): a quoted field is not closed\n");
}

namespace {

// Rows over few names, so that equal names come in many runs, with values
// of every length up to their fields'.
std::string ManyRows(std::mt19937& rng, int n) {
    const char* const names[] = {"SMITH", "SMITHS", "SMITHSON", "JONES",          "ADAMS",
                                 "ZED",   "A",      "MÜLLER",   "O'BRIEN, \"OB\""};
    std::string csv = Header;
    for (int k = 0; k < n; ++k) {
        std::string name = names[rng() % (sizeof names / sizeof names[0])];
        if (rng() % 3 == 0)
            name += " " + std::to_string(rng() % 50);
        csv += "\"";
        for (char c : name)
            csv += c == '"' ? std::string("\"\"") : std::string(1, c);
        csv += "\",T" + std::to_string(k) + "," + std::to_string(rng() % 1000) + ",,\"" +
               std::string(rng() % 80, 'a') + "\",,," + std::string(rng() % 100, 'n') + "\r\n";
    }
    return csv;
}

// The listings of a list to import into, made by adds.
std::string StartingList(const TempDir& dir) {
    const std::string path = dir.File("start.qln");
    WriteBytes(path, store::BlankFileImage());
    for (const char* name : {"SMITH", "ADAMS", "SMITHS", "MAYER", "ZZ TOP"})
        qln::AddListing(path, {name, "OLD"});
    return ReadBytes(path);
}

} // namespace

// Runs of a few hundred bytes: the rows go to the scratch file in many runs,
// more than are merged at once, and the merge of the runs with the list gives
// the list that the sort in memory gives and that adding the rows one by one
// gives; the scratch file is gone afterwards.
TEST(QlnImportRuns, ManyRunsGiveTheListOfOneSortAndOfTheAdds) {
    testsupport::ScopedCodePage page(1252);
    std::mt19937 rng(31);
    TempDir dir;
    const std::string start = StartingList(dir);
    const std::string csv = dir.File("in.csv");
    WriteBytes(csv, ManyRows(rng, 3000));

    const std::string inMemory = dir.File("memory.qln");
    WriteBytes(inMemory, start);
    qln::ImportFile(inMemory, csv);
    // Runs of about ten rows, more than are merged at once; and of about
    // fifty, fewer.
    for (const auto& [runBytes, runs] : {std::pair<std::size_t, int>{1024, 200}, {6000, 40}}) {
        SCOPED_TRACE(runBytes);
        const std::string inRuns = dir.File("runs.qln");
        WriteBytes(inRuns, start);
        testsupport::FileCallLog log;
        qln::ImportFile(inRuns, csv, {}, runBytes);
        EXPECT_TRUE(ReadBytes(inRuns) == ReadBytes(inMemory));
        EXPECT_TRUE(store::CheckList(inRuns).empty());
        // The runs were written beside the list, and are gone.
        int scratchWrites = 0;
        for (const testsupport::LoggedCall& call : log.Only({testsupport::Call::Write}))
            scratchWrites += call.path.find("/.quillon-") != std::string::npos;
        EXPECT_GT(scratchWrites, runs);
        EXPECT_TRUE(ScratchFiles(dir).empty());
        ::unlink(inRuns.c_str());
    }

    // The first few hundred rows, added one by one.
    std::mt19937 again(31);
    WriteBytes(csv, ManyRows(again, 300));
    const std::string added = dir.File("added.qln"), imported = dir.File("imported.qln");
    WriteBytes(added, start);
    WriteBytes(imported, start);
    qln::ImportFile(imported, csv, {}, 1024);
    std::mt19937 rows(31);
    const std::string text = ManyRows(rows, 300);
    // Parsed back with the reader the import uses, each value trimmed.
    qln::CsvReader reader(text);
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.Next(fields));
    while (reader.Next(fields))
        qln::AddListing(added, fields);
    EXPECT_TRUE(ReadBytes(imported) == ReadBytes(added));
}

// A refusal after many runs were written, and a failure of any call of the
// runs' file, leave the list as it was and nothing beside it.
TEST(QlnImportRuns, ARefusalOrAFailureAfterTheRunsLeavesNothing) {
    testsupport::ScopedCodePage page(1252);
    std::mt19937 rng(37);
    TempDir dir;
    const std::string start = StartingList(dir);
    const std::string list = dir.File("l.qln");
    const std::string csv = dir.File("in.csv");
    WriteBytes(csv, ManyRows(rng, 1500) + "\xD0\x96,,,,,,,\r\n");
    WriteBytes(list, start);
    EXPECT_THROW(qln::ImportFile(list, csv, {}, 1024), qln::Refusal);
    EXPECT_EQ(ReadBytes(list), start);
    EXPECT_TRUE(ScratchFiles(dir).empty());

    WriteBytes(csv, ManyRows(rng, 1500));
    for (testsupport::Call kind :
         {testsupport::Call::Create, testsupport::Call::Write, testsupport::Call::Read}) {
        SCOPED_TRACE(testsupport::CallName(kind));
        // The creation of the scratch file fails, or its twentieth write or
        // read.
        testsupport::FileFault fault([&, calls = 0](const testsupport::FileCall& c) mutable {
            if (c.call != kind || std::string(c.path).find("/.quillon-") == std::string::npos)
                return 0;
            return ++calls == (kind == testsupport::Call::Create ? 1 : 20) ? ENOSPC : 0;
        });
        EXPECT_THROW(qln::ImportFile(list, csv, {}, 1024), platform::FileError);
        EXPECT_EQ(ReadBytes(list), start);
        EXPECT_TRUE(ScratchFiles(dir).empty());
    }
}

// An import killed while it writes its runs leaves the list as it was; the
// runs it leaves beside the list go with the list's next change.
TEST(QlnImportRuns, RunsAKilledImportLeftGoWithTheNextChange) {
    testsupport::ScopedCodePage page(1252);
    std::mt19937 rng(41);
    TempDir dir;
    const std::string start = StartingList(dir);
    const std::string list = dir.File("l.qln");
    const std::string csv = dir.File("in.csv");
    WriteBytes(csv, ManyRows(rng, 2000));
    WriteBytes(list, start);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The tenth write of a run kills the import where it stands.
        testsupport::FileFault kill([calls = 0](const testsupport::FileCall& c) mutable {
            if (c.call == testsupport::Call::Write && c.scratch && ++calls == 10)
                ::raise(SIGKILL);
            return 0;
        });
        qln::ImportFile(list, csv, {}, 1024);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadBytes(list), start);
    EXPECT_EQ(ScratchFiles(dir).size(), 1u);

    const ProcessOutcome o = Qln({"add", list, "NEW"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(ScratchFiles(dir).empty());
}
