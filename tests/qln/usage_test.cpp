// What qln says of itself: its usage and version, its answers to mistakes, and
// the manual page and bash completion that describe the same commands.
#include "store/listformat.h"
#include "support/process.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using testsupport::LinesOf;
using testsupport::ProcessOutcome;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// Runs the program that the build names in QLN_PATH, with args after it. The outcome keeps the
// exit status, standard output and standard error apart, so a test can demand that one of them
// stays empty.
ProcessOutcome Qln(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {QLN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProgram(argv);
}

// Changes the ASCII letters and nothing else, whatever the locale. The manual test uses it to turn
// a synopsis such as "help [COMMAND]" into the page's "help [command]".
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The entries of one section of the help ("Commands:", "Options:"): the text
// of each of its lines before the summary column ("add FILE NAME [...]").
std::vector<std::string> HelpEntries(const std::string& help, const std::string& heading) {
    std::vector<std::string> entries;
    bool in = false;
    for (const std::string& line : LinesOf(help)) {
        // The heading must be the whole line. The flag takes effect from the next line on, so the
        // heading is no entry itself, and a heading that is missing gives an empty result.
        if (line == heading) {
            in = true;
        } else if (in && line.empty()) {
            // Without this stop the entries of a later section would be added to these.
            break;
        } else if (in && line.rfind("  ", 0) == 0 && line[2] != ' ') {
            // The search starts after the indent, else it would find the indent itself. In "  help
            // [COMMAND]  text" the gap is at 16, and 16 - 2 = 14 characters from position 2 give
            // "help [COMMAND]". Where there is no gap, npos makes substr take the rest of the
            // line.
            std::size_t gap = line.find("  ", 2);
            entries.push_back(line.substr(2, gap == std::string::npos ? gap : gap - 2));
        }
    }
    return entries;
}

// Without a space, find gives npos and the whole string is the word.
std::string FirstWord(const std::string& s) {
    return s.substr(0, s.find(' '));
}

// The names of the commands that qln --help lists.
std::vector<std::string> HelpCommands() {
    // Taken from a real run, so the completion test compares bash's offers with what the help says
    // now and not with a copy kept here.
    std::vector<std::string> names;
    for (const std::string& entry : HelpEntries(Qln({"--help"}).out, "Commands:"))
        names.push_back(FirstWord(entry));
    return names;
}

TEST(QlnUsage, HelpAndVersionPrintToStandardOutputAndSucceed) {
    const ProcessOutcome help = Qln({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: qln ", 0), 0u) << help.out;
    // The first element spells out its type because the loop deduces the element type from it; the
    // other braced list is converted to that.
    for (const std::vector<std::string>& same : {std::vector<std::string>{"-h"}, {"help"}}) {
        ProcessOutcome o = Qln(same);
        EXPECT_EQ(o.status, 0) << same[0];
        EXPECT_EQ(o.out, help.out) << same[0];
    }
    // The names are written out here because the loop below and the completion test take their
    // commands from the help: one that dropped out of it would go unchecked there.
    EXPECT_EQ(HelpCommands(),
              (std::vector<std::string>{"new", "add", "delete", "export", "import", "search",
                                        "reverse", "print", "sync", "check", "help"}));

    // Each command's usage begins with the synopsis the list shows for it,
    // however it is asked for, and changes nothing.
    TempDir dir;
    const std::string list = dir.File("l.qln");
    WriteBytes(list, store::BlankFileImage());
    std::vector<std::string> texts = {help.out};
    for (const std::string& entry : HelpEntries(help.out, "Commands:")) {
        const std::string command = FirstWord(entry);
        SCOPED_TRACE(command);
        // This answer is the reference for the three other ways of asking below.
        const ProcessOutcome usage = Qln({"help", command});
        EXPECT_EQ(usage.status, 0);
        EXPECT_EQ(usage.err, "");
        // For the entry "help [COMMAND]" the first line must be "usage: qln help [COMMAND]". With
        // no output at all, at throws and the test fails instead of reading past the vector.
        EXPECT_EQ(LinesOf(usage.out).at(0), "usage: qln " + entry);
        for (const std::vector<std::string>& asked :
             {std::vector<std::string>{command, "--help"}, {command, "-h"}, {"--help", command}}) {
            ProcessOutcome o = Qln(asked);
            EXPECT_EQ(o.status, 0);
            EXPECT_EQ(o.out, usage.out);
        }
        texts.push_back(usage.out);
    }
    EXPECT_EQ(ReadBytes(list), store::BlankFileImage());
    // Every text fits a terminal of 80 columns.
    for (const std::string& text : texts)
        for (const std::string& line : LinesOf(text))
            EXPECT_LE(line.size(), 80u) << line;

    const ProcessOutcome version = Qln({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("qln (Quillon) ") + QUILLON_VERSION + "\n");
    EXPECT_EQ(version.err, "");
}

TEST(QlnUsage, MistakesSayWhatWasExpectedAndChangeNothing) {
    struct Case {
        std::vector<std::string> args; // "{list}" is a list file
        // Pieces that must each occur in standard error, so a row can state just the part of the
        // message that matters to it.
        std::vector<std::string> errParts;
    };
    // For --columns both neighbours of the range 1 to 6 are tried, 0 and 7, and its value is given
    // once as a word of its own and once after an equals sign.
    const Case cases[] = {
        {{"--frob"},
         {"qln: unknown option \"--frob\"", "expected --help, --version or a command",
          "new, add, delete, export, import, search, reverse, print, sync, check, help"}},
        {{"-x", "{list}"}, {"qln: unknown option \"-x\""}},
        {{"frob"},
         {"qln: unknown command \"frob\"",
          "expected one of new, add, delete, export, import, search, reverse, print, sync, check, "
          "help"}},
        {{"help", "frob"}, {"qln: unknown command \"frob\"", "expected one of new, add"}},
        {{"help", "add", "new"}, {"qln: wrong number of arguments for help; expected [COMMAND]"}},
        {{"export"}, {"qln: wrong number of arguments for export; expected FILE"}},
        {{"delete", "{list}"}, {"qln: wrong number of arguments for delete; expected FILE N"}},
        {{"add", "{list}", "--bogus"},
         {"qln: unknown option \"--bogus\" for add; expected one of --keep-case, --cut, --help",
          "goes after \"--\""}},
        // Help is asked for only right after the command, never by a value.
        {{"add", "{list}", "NAME", "", "", "", "", "", "--help"},
         {"qln: --help asks for the usage only as the one word after the command (qln add --help)",
          "goes after \"--\""}},
        {{"delete", "{list}", "-h"}, {"qln: -h asks for the usage only"}},
        {{"add", "--help", "{list}", "NAME"}, {"qln: --help asks for the usage only"}},
        {{"--help", "add", "--help"}, {"qln: --help asks for the usage only"}},
        {{"add", "{list}", "NAME", "--keep-case=yes"}, {"qln: option --keep-case takes no value"}},
        {{"add", "{list}", "NAME", "--type=X"}, {"qln: unknown option \"--type=X\" for add"}},
        {{"--version", "now"}, {"qln: --version takes no arguments"}},
        {{"export", "{list}", "--vcard=yes"}, {"qln: --vcard takes 3.0 or 4.0, not \"yes\""}},
        {{"export", "{list}", "--columns", "2"},
         {"qln: unknown option \"--columns\" for export; expected one of --vcard, "
          "--spreadsheet, --help"}},
        {{"print", "{list}", "out.pdf", "--columns"}, {"qln: option --columns takes a value: N"}},
        {{"print", "{list}", "out.pdf", "--columns", "0"},
         {"qln: --columns takes a number from 1 to 6, not \"0\""}},
        {{"print", "{list}", "out.pdf", "--columns=7"}, {"qln: --columns takes a number"}},
        {{"print", "{list}", "out.pdf", "--columns", "2", "--columns=3"},
         {"qln: option --columns is given twice"}},
        {{"print", "{list}", "out.pdf", "--paper", "A5"},
         {"qln: --paper takes a4 or letter, not \"A5\""}},
        {{"print", "{list}"}, {"qln: wrong number of arguments for print; expected FILE PDF"}},
    };
    TempDir dir;
    const std::string list = dir.File("l.qln");
    for (const Case& c : cases) {
        std::vector<std::string> args;
        std::string trace;
        for (const std::string& a : c.args) {
            // The table is built before the folder exists, so the path is put in here, for a word
            // that is exactly {list}.
            args.push_back(a == "{list}" ? list : a);
            trace += a + " ";
        }
        // The trace keeps the placeholder, so a failure shows the words as the table has them.
        SCOPED_TRACE(trace);
        // Written anew for each row, so a change made by one row cannot show up as a failure of
        // the next.
        WriteBytes(list, store::BlankFileImage());
        ProcessOutcome o = Qln(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        for (const std::string& part : c.errParts)
            EXPECT_NE(o.err.find(part), std::string::npos) << o.err;
        // The first newline must be the last character, which allows one line however many parts
        // the message has.
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
        EXPECT_EQ(ReadBytes(list), store::BlankFileImage());
    }
}

TEST(QlnUsage, ADoubleDashMakesTheWordsAfterItValues) {
    TempDir dir;
    const std::string list = dir.File("l.qln");
    ASSERT_EQ(Qln({"new", list}).status, 0);
    // After the double dash "--HELP" is the name and "-h" the type; before it, they would be taken
    // as options.
    ProcessOutcome added = Qln({"add", list, "--", "--HELP", "-h"});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "0\n");
    ProcessOutcome exported = Qln({"export", "--", list});
    EXPECT_EQ(exported.status, 0) << exported.err;
    // Eight fields make seven commas: the name, the type and six empty fields. The CR LF in front
    // shows that the row does not open the output.
    EXPECT_NE(exported.out.find("\r\n--HELP,-h,,,,,,\r\n"), std::string::npos) << exported.out;
    // A lone dash and a negative number are values without one.
    ProcessOutcome negative = Qln({"delete", list, "-1"});
    // The complaint is about the record number, which shows that "-1" reached the command as a
    // value and was not refused as an unknown option.
    EXPECT_EQ(negative.status, 2);
    EXPECT_NE(negative.err.find("record number -1 is negative"), std::string::npos) << negative.err;
}

TEST(QlnManual, PassesTheCheckerAndDescribesEveryCommandAndOption) {
    if (testsupport::FindOnPath("man").empty())
        GTEST_SKIP() << "man is not installed (Debian package man-db)";
    // The fixed width and the C locale keep the rendered text the same from one machine to
    // another, which the comparison by lines below depends on. -l formats the given file, not an
    // installed page.
    const ProcessOutcome page = testsupport::RunProgram(
        {"man", "--warnings", "-l", QLN_MANUAL},
        {"MANWIDTH=80", "LC_ALL=C", "MANPAGER=cat", "PAGER=cat", "MAN_KEEP_FORMATTING"});
    ASSERT_EQ(page.status, 0) << page.err;
    // Warnings go to standard error, so it is checked besides the exit status.
    EXPECT_EQ(page.err, "") << "the checker's warnings";
    EXPECT_EQ(page.out.rfind("QLN(1)", 0), 0u) << page.out;
    const std::vector<std::string> lines = LinesOf(page.out);

    // Each command of the help has an entry of the same synopsis, in the
    // page's lower case; each option of the help, one of its own. An entry's
    // tag stands at the indent of the section's text, its description after
    // it or on the next line.
    const std::string help = Qln({"--help"}).out;
    std::vector<std::string> wanted;
    for (const std::string& entry : HelpEntries(help, "Commands:"))
        wanted.push_back(Lower(entry));
    for (const std::string& entry : HelpEntries(help, "Options:"))
        wanted.push_back(entry);
    // If the help's headings changed, HelpEntries would return nothing and the loop below would
    // pass without checking anything; this assertion stops that.
    ASSERT_GT(wanted.size(), 7u);
    // Seven columns is the indent man gives the text of a section.
    const std::string indent(7, ' ');
    for (const std::string& entry : wanted)
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    // The entry must fill the line or be followed by a space, so a
                                    // longer tag that merely begins with it does not count:
                                    // "--cut" is not found in "--cutting".
                                    return line == indent + entry ||
                                           line.rfind(indent + entry + " ", 0) == 0;
                                }))
            << "no entry \"" << entry << "\" in the page:\n"
            << page.out;
}

// The completions bash offers for the words of a command line, the last one
// being completed, in a folder of a few files. The completion is installed in
// the user's data folder and loaded as an interactive shell loads it: the
// shell (in a terminal of its own, from script) reads bash-completion's start
// file, and the first Tab for qln runs the loader's default completion, which
// sources the file inside a function and then runs what it registered.
class QlnCompletion : public ::testing::Test {
protected:
    // Prepares what Complete relies on: a work folder to complete in, a data folder holding the
    // completion, and tab.sh, which plays the part of the Tab key.
    void SetUp() override {
        std::filesystem::create_directory(dir_.File("work"));
        // The names hold the differences the completion must handle: the ending in capitals and in
        // small letters, a space inside a name, and a file that is no list.
        for (const char* f : {"home.qln", "WORK.QLN", "my list.qln", "notes.csv"})
            WriteBytes(dir_.File("work/") + f, "");
        std::filesystem::create_directory(dir_.File("work/sub"));
        // bash-completion looks in this folder under XDG_DATA_HOME for a file named after the
        // command, so the link below must be called qln.
        const std::string completions = dir_.File("data/bash-completion/completions");
        std::filesystem::create_directories(completions);
        std::filesystem::create_symlink(QLN_COMPLETION, completions + "/qln");
        // The words are split at NUL bytes, so spaces and empty words survive. "complete -p"
        // prints a line like "complete -F name qln"; cutting through "-F " and then from the first
        // space leaves the function's name. The exit statuses tell failures apart: 3 for the start
        // file or the folder, 4 for a missing registration, 5 for a completion that was there
        // before the loader ran.
        WriteBytes(dir_.File("tab.sh"), R"(
            . /etc/profile.d/bash_completion.sh || exit 3
            cd "$QLN_TEST_WORK" || exit 3
            mapfile -d '' -t COMP_WORDS < "$QLN_TEST_WORDS"
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMP_LINE="${COMP_WORDS[*]}"
            COMP_POINT=${#COMP_LINE}
            cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
            # The first Tab: no completion of qln yet, so bash runs the default
            # one, which loads it and asks to be tried again.
            complete -p qln >/dev/null 2>&1 && exit 5
            loader=$(complete -p -D) || exit 4
            loader=${loader#*-F }
            "${loader%% *}" qln "$cur" "$prev"
            registered=$(complete -p qln) || exit 4
            fn=${registered#*-F }
            COMPREPLY=()
            "${fn%% *}" qln "$cur" "$prev"
            printf '%s\n' "${COMPREPLY[@]}" > "$QLN_TEST_REPLIES"
        )");
    }

    static bool CanRun() {
        return !testsupport::FindOnPath("bash").empty() &&
               !testsupport::FindOnPath("script").empty() &&
               std::filesystem::exists("/etc/profile.d/bash_completion.sh");
    }

    // Starts a new shell for each call. The replies come back sorted by bytes, so expected lists
    // must have capitals before small letters.
    std::vector<std::string> Complete(const std::vector<std::string>& words) {
        std::string list;
        for (const std::string& w : words)
            list += w + '\0';
        // A NUL ends each word, so {"qln", ""} is written as "qln" and two NULs and is read back
        // as two words. The old replies are removed next, so a shell that fails cannot pass with
        // the answer of an earlier call.
        WriteBytes(dir_.File("words"), list);
        ::unlink(dir_.File("replies").c_str());
        // script hands on the shell's exit status because of --return, so the statuses of tab.sh
        // arrive here. HOME and the XDG folders point into the test's folder, which keeps the
        // user's own completions out.
        ProcessOutcome o = testsupport::RunProgram(
            {"script", "--quiet", "--return", "--command",
             "bash --norc --noprofile -i " + dir_.File("tab.sh"), "/dev/null"},
            {"HOME=" + dir_.Path(), "XDG_DATA_HOME=" + dir_.File("data"),
             "BASH_COMPLETION_USER_DIR", "XDG_CONFIG_HOME=" + dir_.File("config"),
             "QLN_TEST_WORK=" + dir_.File("work"), "QLN_TEST_WORDS=" + dir_.File("words"),
             "QLN_TEST_REPLIES=" + dir_.File("replies")});
        EXPECT_EQ(o.status, 0) << o.out << o.err;
        std::vector<std::string> replies = LinesOf(ReadBytes(dir_.File("replies")));
        // With no replies printf still writes one empty line; dropping it turns that case into an
        // empty vector.
        replies.erase(std::remove(replies.begin(), replies.end(), ""), replies.end());
        std::sort(replies.begin(), replies.end());
        return replies;
    }

    TempDir dir_;
};

TEST_F(QlnCompletion, OffersTheCommandsTheirOptionsAndTheirFiles) {
    if (!CanRun())
        GTEST_SKIP() << "not installed: bash, script (Debian package bsdutils) or bash-completion";
    std::vector<std::string> commands = HelpCommands();
    std::sort(commands.begin(), commands.end());
    // Where a list is wanted, the .qln files in either case and the folder are offered, but not
    // notes.csv; where another file is wanted, that one is offered too.
    const std::vector<std::string> lists = {"WORK.QLN", "home.qln", "my list.qln", "sub"};
    const std::vector<std::string> files = {"WORK.QLN", "home.qln", "my list.qln", "notes.csv",
                                            "sub"};
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> replies;
    };
    // An option's value is not counted as an argument. After "--columns home.qln" the next word is
    // still the list, so lists are offered; after "home.qln --paper a4" it is the PDF, so all
    // files are. --vcard takes a value only after an equals sign, so the word after it is the
    // list.
    const Case cases[] = {
        {{"qln", ""}, commands},
        {{"qln", "ex"}, {"export"}},
        {{"qln", "-"}, {"--help", "--version"}},
        {{"qln", "--v"}, {"--version"}},
        {{"qln", "help", ""}, commands},
        {{"qln", "--help", "i"}, {"import"}},
        {{"qln", "add", "-"}, {"--cut", "--help", "--keep-case"}},
        {{"qln", "import", "--k"}, {"--keep-case"}},
        {{"qln", "export", "-"}, {"--help", "--spreadsheet", "--vcard"}},
        {{"qln", "print", "--"}, {"--columns", "--help", "--paper"}},
        {{"qln", "search", "L.qln", "--"},
         {"--address", "--email", "--fax", "--help", "--name", "--notes", "--phone", "--type",
          "--website"}},
        {{"qln", "print", "--paper", ""}, {"a4", "letter"}},
        {{"qln", "print", "--columns", "home.qln", ""}, lists},
        {{"qln", "print", "--columns", "2", ""}, lists},
        {{"qln", "print", "home.qln", "--paper", "a4", ""}, files},
        {{"qln", "export", "--vcard", ""}, lists},
        {{"qln", "check", ""}, lists},
        {{"qln", "check", "my"}, {"my list.qln"}},
        {{"qln", "export", "--help", ""}, lists},
        {{"qln", "check", "--", ""}, lists},
        {{"qln", "import", "home.qln", ""}, files},
        {{"qln", "import", "home.qln", "n"}, {"notes.csv"}},
        {{"qln", "add", "home.qln", ""}, {}},
        {{"qln", "delete", "home.qln", ""}, {}},
        {{"qln", "check", "home.qln", ""}, {}},
        {{"qln", "frob", ""}, {}},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& w : c.words)
            trace += "[" + w + "] ";
        // The brackets make an empty last word visible in a failure.
        SCOPED_TRACE(trace);
        EXPECT_EQ(Complete(c.words), c.replies);
    }
}

} // namespace
