/*
 * Holds the table of qln's commands and builds the help, usage and version texts and the lists of
 * names for messages. The table from Commands() is the one source: the lookups return pointers or
 * references into it, and the text functions walk it in its order. Synopsis and OptionEntry turn a
 * table entry into the left part of a line, and Entry lines that up with its summary. The
 * functions return strings or throw and print nothing themselves, so the caller picks the stream
 * and the exit status.
 */
#include "usage.h"

#include "handlers.h"
#include "print/directory.h"
#include "refusal.h"

#ifndef QUILLON_VERSION
#error "QUILLON_VERSION must name the project's version"
#endif

namespace qln {

namespace {

// Where the summaries of the command and option lists begin.
constexpr std::size_t SummaryColumn = 28;

// Used by CommandHelpText for the last line of a command's options. HelpText words its own entry
// for -h differently, because there it also has to say what the option does after a command.
const char* const HelpOptionSummary = "prints this text";

// "  left" padded to the summary column, then the summary; the summary goes
// on a line of its own when the left part reaches the column.
std::string Entry(const std::string& left, const std::string& summary) {
    // The two spaces of indent count towards the column, so a left part of up to 24 characters
    // shares its line with the summary.
    std::string line = "  " + left;
    // At least two spaces must remain before the summary. "print [OPTIONS] FILE PDF" is 24
    // characters, 26 with the indent, and gets exactly two; "import [OPTIONS] FILE CSV|VCF" comes
    // to 31 and sends its summary to the next line. The test also guards the subtraction below,
    // which is unsigned and would wrap to a huge count for a line longer than the column.
    if (line.size() + 2 > SummaryColumn)
        line += "\n" + std::string(SummaryColumn, ' ');
    else
        line += std::string(SummaryColumn - line.size(), ' ');
    // The summary is not wrapped, so its length in the table decides how wide the line gets.
    return line + summary + "\n";
}

// The command as it is typed, without "qln": "delete FILE N" for a command with no options of its
// own, "search [OPTIONS] FILE" for one that has some. Both the command list and the usage line of
// a single command are made from it.
std::string Synopsis(const CommandInfo& c) {
    std::string s = c.name;
    // Since --help is in no command's table, a command that takes nothing else shows no [OPTIONS].
    if (!c.options.empty())
        s += " [OPTIONS]";
    // Tests for an empty text, not for null: the arguments of an entry must point to a string, ""
    // where the command takes none.
    if (*c.arguments)
        s += std::string(" ") + c.arguments;
    return s;
}

// Shows how the value is attached: "--columns N" for one that must follow, "--vcard[=3.0|4.0]" for
// one that may be left out, and "--cut" for a switch.
std::string OptionEntry(const OptionInfo& o) {
    std::string left = o.name;
    // The value is tested as well, so an option marked valueOptional but without a value text is
    // shown as a plain switch and no null pointer is added to the string.
    if (o.value && o.valueOptional)
        left += std::string("[=") + o.value + "]";
    else if (o.value)
        left += std::string(" ") + o.value;
    return Entry(left, o.summary);
}

} // namespace

// Entries are filled by position, in the order of the members of CommandInfo, so a member added in
// the middle shifts all that follow it. The part and check at the end may be left out and are then
// null. An entry without a handler must name its part, as print and sync do. The two numbers are
// the fewest and the most arguments, options not counted: add takes 2 to 9, which are FILE, NAME
// and up to seven further fields.
const std::vector<CommandInfo>& Commands() {
    // Built on the first call and kept until the program ends, so pointers and references into it
    // stay good for the whole run. The texts are printed as they stand, with their line breaks set
    // by hand. Field widths, defaults and limits in them are typed out too, so a change of such a
    // rule elsewhere must be repeated here.
    static const std::vector<CommandInfo> commands = {
        {"new",
         RunNew,
         1,
         1,
         "FILE",
         "writes a blank list",
         "Writes a blank list file: the head with an empty letter index and no\n"
         "listings. Refuses a FILE that exists already.\n",
         {}},
        {"add",
         RunAdd,
         2,
         9,
         "FILE NAME [TYPE PHONE FAX ADDRESS WEBSITE EMAIL NOTES]",
         "adds a listing in name order; prints its number",
         "Adds one listing to the list at its sorted place, as the program's Add\n"
         "command does, and prints its number (the first listing is 0). The fields\n"
         "come in record order; those left out at the end are empty, and \"\" leaves\n"
         "one empty. The name is stored in capitals, as the program's name edit\n"
         "makes them (a letter whose capital the code page cannot hold stays as it\n"
         "is), so that it sorts and is found as the program's own names are;\n"
         "--keep-case stores it as given. A value longer than its field (name,\n"
         "type, website and e-mail 40 bytes in the code page, phone and fax 20,\n"
         "address 80, notes 100) is refused, naming the field and its width, and\n"
         "nothing is added; --cut cuts such a value to its field instead (never\n"
         "through a character) and says how many values it cut. A blank name is\n"
         "refused.\n",
         {{"--keep-case", nullptr, "stores the name as given, not in capitals"},
          {"--cut", nullptr, "cuts a value longer than its field to the field"}}},
        {"delete",
         RunDelete,
         2,
         2,
         "FILE N",
         "deletes listing N (the first is 0)",
         "Deletes listing N, counted from 0 in name order, as the program's Delete\n"
         "command does. N must be below the number of listings.\n",
         {}},
        {"export",
         RunExport,
         1,
         1,
         "FILE",
         "writes every listing as CSV or vCards",
         "Writes every listing to standard output as CSV: a header row naming the\n"
         "columns name, type, phone, fax, address, website, email and notes, then one\n"
         "row a listing in name order. Rows end with CR LF; a field that holds a\n"
         "comma, a quote or a line end is quoted, with its quotes doubled.\n"
         "\n"
         "With --vcard it writes one vCard 4.0 card a listing instead (RFC 6350,\n"
         "UTF-8, lines folded at 75 octets), or with --vcard=3.0 one vCard 3.0 card\n"
         "(RFC 2426) for the phones and programs that read no 4.0: a UID that stays\n"
         "the same while the listing is unchanged (a name-based UUID of its bytes),\n"
         "FN and N from the name (N split at its first comma, family name first),\n"
         "the phone as the preferred work voice number, TEL;TYPE=fax from the fax,\n"
         "ADR and its label from the address, URL, EMAIL, NOTE, and the type as\n"
         "CATEGORIES.\n"
         "\n"
         "With --spreadsheet it writes the CSV for reading in a spreadsheet: a UTF-8\n"
         "byte-order mark first, so that the spreadsheet reads the texts as UTF-8,\n"
         "and a ' before every value that begins with =, +, -, @, a tab or a CR, so\n"
         "that none is taken as a formula. Such a file is for reading, not for\n"
         "import, which would keep the '.\n",
         {{"--vcard", "3.0|4.0", "writes vCards, 4.0 or 3.0, instead of CSV", true},
          {"--spreadsheet", nullptr, "writes CSV for reading in a spreadsheet"}}},
        {"import",
         RunImport,
         2,
         2,
         "FILE CSV|VCF",
         "adds every row of a CSV or vCard file in one write",
         "Adds every row of a CSV file as export writes it (the same header row\n"
         "first), or every card of a vCard file, to the list; which one the file is\n"
         "is told by what it begins with, not by its name. The list equals the one\n"
         "that adding the rows one by one would give, and is written once. A\n"
         "malformed row or card is refused with its line number, and the list is\n"
         "left as it was. The names are stored in capitals, as add stores them;\n"
         "--keep-case stores them as the file gives them.\n"
         "\n"
         "A row or card with a value longer than its field (as add takes them) is\n"
         "refused, naming the row or card, the field and its width, and so is one\n"
         "with a character that the code page cannot hold; the list is left as it\n"
         "was. --cut cuts such values to their fields and says how many it cut.\n"
         "--skip leaves out each row or card that would be refused for such a\n"
         "character or (without --cut) for a long value, naming it on standard\n"
         "error, and imports the rest. The file is read as it comes and sorted in\n"
         "runs of a fixed size in scratch files beside the list, so that an import\n"
         "of millions of rows takes as little memory as one of a few.\n"
         "\n"
         "Cards of vCard 2.1, 3.0 and 4.0 are read as address books and phones\n"
         "write them: folded lines, quoted-printable values and CHARSET, escaped\n"
         "commas and semicolons, grouped properties. The name comes from FN (from N\n"
         "or ORG when FN is missing); the voice number marked preferred (PREF=1 or\n"
         "TYPE=pref), else the first voice number, is the phone, and the first fax\n"
         "number the fax; ADR (or LABEL) is the address, CATEGORIES (or ORG, when\n"
         "the name is not from it) the type, and URL, EMAIL and NOTE the website,\n"
         "e-mail and notes.\n",
         {{"--keep-case", nullptr, "stores the names as given, not in capitals"},
          {"--cut", nullptr, "cuts values longer than their fields to the fields"},
          {"--skip", nullptr, "leaves out, naming them, the rows it would refuse"}}},
        {"search",
         RunSearch,
         1,
         1,
         "FILE",
         "prints the listings that hold every text given",
         "Prints every listing that holds each text given in its field, as the\n"
         "program's Advanced Search finds them: a text may stand anywhere in the\n"
         "field, the letters a to z match in either case (every other character\n"
         "only as it is), and the spaces of a text count. A line break in an address\n"
         "or notes text may be LF or CR LF. The matches come in name order as CSV,\n"
         "with the export's columns after a first column, record, that holds the\n"
         "listing's number (the first listing is 0); only the header row when none\n"
         "matches. Every match is printed: the program's limit of 32736 matches\n"
         "does not apply. At least one text must be given; an empty one is none.\n",
         {{"--name", "TEXT", "a text of the name"},
          {"--type", "TEXT", "a text of the type"},
          {"--phone", "TEXT", "a text of the phone number"},
          {"--fax", "TEXT", "a text of the fax number"},
          {"--address", "TEXT", "a text of the address"},
          {"--website", "TEXT", "a text of the website"},
          {"--email", "TEXT", "a text of the e-mail address"},
          {"--notes", "TEXT", "a text of the notes"}}},
        {"reverse",
         RunReverse,
         2,
         2,
         "FILE DIGITS",
         "prints the listings whose phone number holds DIGITS",
         "Prints every listing whose phone number holds DIGITS, as the program's\n"
         "Reverse Look-up finds them: DIGITS may stand anywhere in the number and\n"
         "is taken exactly as given, spaces and the case of letters included, and\n"
         "not formatted (give 555-1234 to find a number stored so). The fax number\n"
         "is not searched. The output is that of search; every match is printed.\n"
         "DIGITS that are empty or only spaces are refused.\n",
         {}},
        {"print",
         nullptr,
         2,
         2,
         "FILE PDF",
         "writes the list as a printable phone directory",
         "Writes the list to a PDF file as a phone book prints it: in columns,\n"
         "each name in bold with its number aligned right after a dotted leader,\n"
         "the fax on a line below where there is one, the type and address below\n"
         "it in a smaller face, a large letter where a new initial begins, the\n"
         "first and last name of each page at its head with the list's name (its\n"
         "file's, without .qln) and the date between them, and the page number at\n"
         "its foot. With more than three columns the faces shrink with the\n"
         "columns, so that a name still fits beside its number where the column\n"
         "allows. The PDF is titled with the list's name and dated today, or on\n"
         "the day of SOURCE_DATE_EPOCH where it is set. Prints how many pages it\n"
         "wrote. The PDF is written whole, then put in place of any file of that\n"
         "name.\n",
         {{"--columns", "N", "the columns of a page, 1 to 6 (3 when not given)"},
          {"--paper", "a4|letter", "the paper size (a4 when not given)"}},
         "qln-print",
         CheckPrint},
        {"sync",
         nullptr,
         1,
         2,
         "FILE URL",
         "syncs the list and a CardDAV address book",
         "Keeps the list and one CardDAV address book the same, both ways. URL is\n"
         "the address book, or the address of its server or account, where the\n"
         "address books are found (/.well-known/carddav, the account's home of\n"
         "address books); with --list URL alone, they are printed, one a line\n"
         "with its name. More than one there and none chosen is refused.\n"
         "\n"
         "What changed on one side since the last sync is done on the other: new\n"
         "listings and cards, changes and removals. A listing edited here is sent\n"
         "as a change of its card, and only the fields the listing holds are\n"
         "replaced there: the card's photo, birthday, other numbers and addresses\n"
         "stay. A listing changed on both sides is kept both ways, the server's\n"
         "version as a listing beside this one, unless --prefer says which side\n"
         "wins. Cards become listings as import reads them, listings cards as\n"
         "export --vcard writes them. What a sync remembers is kept beside the\n"
         "list in FILE.sync; nothing secret goes into it.\n"
         "\n"
         "Prints a line for each card it could not take and each change on both\n"
         "sides, then the counts: \"added 3, changed 1, removed 0 here; added 0,\n"
         "changed 2, removed 1 on the server\". HTTPS, or plain HTTP to this\n"
         "machine only. The password is asked for only when the server asks: from\n"
         "--password-command, else from the desktop's secret service, else typed\n"
         "at the terminal (then kept in the secret service).\n",
         {{"--user", "NAME", "the user name of the account"},
          {"--password-command", "CMD", "a command that prints the password (no shell)"},
          {"--prefer", "here|server", "the side that wins where both changed"},
          {"--list", nullptr, "prints the address books at URL"},
          {"--progress", nullptr, "tells on standard error what it is doing"}},
         "qln-sync"},
        {"check",
         RunCheck,
         1,
         1,
         "FILE",
         "prints every problem; exit 1 when there is one",
         "Prints every problem of the list file, one a line: a file shorter than\n"
         "its head, a partial record after the last one, names out of order, a\n"
         "letter index that differs from the one the listings give. Prints \"ok\"\n"
         "and exits 0 when there is none; exits 1 when there is one.\n",
         {}},
        {"help",
         RunHelp,
         0,
         1,
         "[COMMAND]",
         "prints the usage, or more on one command",
         "Prints the usage of qln, or that of one command, to standard output.\n",
         {}},
    };
    return commands;
}

// The name must match in full and in case: "Add" or "ad" finds nothing, and neither does an empty
// name.
const CommandInfo* FindCommand(const std::string& name) {
    // Taken by reference, because the address of c is returned: a copy would be gone once the loop
    // ends.
    for (const CommandInfo& c : Commands())
        if (name == c.name)
            return &c;
    return nullptr;
}

// The name includes its dashes and no value: "--vcard" is found for export, "vcard" and
// "--vcard=3.0" are not. "--help" gives null for every command, as no entry lists it, so a caller
// has to deal with it apart. The result points into the command's own options and lives as long as
// they do.
const OptionInfo* FindOption(const CommandInfo& command, const std::string& name) {
    for (const OptionInfo& o : command.options)
        if (name == o.name)
            return &o;
    return nullptr;
}

// For callers that cannot go on without a command: it never returns a null to test for, and the
// message lists the valid names from the table, so a new command appears in it by itself.
const CommandInfo& CommandNamed(const std::string& name) {
    const CommandInfo* command = FindCommand(name);
    if (!command)
        throw Refusal("unknown command \"" + name + "\"; expected one of " + CommandNames());
    return *command;
}

// Names the commands without their summaries, which keeps it to four lines where HelpText fills a
// screen.
std::string UsageLines() {
    return "usage: qln COMMAND ARGUMENTS...\n"
           "       qln help [COMMAND]\n"
           "       qln --version\n"
           "commands: " +
           CommandNames() + "\n";
}

// Put together from top to bottom: the fixed head, one entry for each command, the options of qln
// itself, then the notes on encodings and exit statuses. The commands come from the table; the
// rest is typed here and must be kept in step with the code by hand.
std::string HelpText() {
    std::string text = "usage: qln COMMAND ARGUMENTS...\n"
                       "       qln help [COMMAND]\n"
                       "       qln --version\n"
                       "\n"
                       "Works on the phone lists of Quillon (.qln files) with the program's\n"
                       "own operations, for scripts and bulk work.\n"
                       "\n"
                       "Commands:\n";
    // A command run by a separate part is listed like any other, since nothing here looks at its
    // handler.
    for (const CommandInfo& c : Commands())
        text += Entry(Synopsis(c), c.summary);
    text += "\n"
            "Options:\n";
    // These three belong to no command, so they have no OptionInfo and go to Entry directly.
    text += Entry("-h, --help", "prints this text; after a command, its usage");
    text += Entry("--version", "prints the version");
    text += Entry("--", "ends the options: every later argument is a value");
    // Scripts depend on the exit statuses told here: 1 is kept for a problem that check found, 2
    // means that the list was not changed, and 3 that it was, although the output failed.
    text += "\n"
            "Texts are UTF-8 on the command line and in CSV and vCard files. In the\n"
            "list file they are in the ANSI code page of the locale (LC_ALL, LC_CTYPE\n"
            "or LANG), such as Windows-1251 for Russian; Windows-1252 for C, POSIX and\n"
            "Western locales. A character the code page cannot hold is refused.\n"
            "Exit status: 0 when the command did its work; 1 when check found a\n"
            "problem; 2 on bad input, with one \"qln: ...\" line on standard error and\n"
            "the list file left as it was; 3 when the change was made but its output\n"
            "could not be written.\n"
            "\n"
            "\"qln help COMMAND\" tells more about one command; \"man qln\" tells all.\n";
    return text;
}

// For new this gives "usage: qln new FILE", a blank line, its details, a blank line and then the
// options. A command of a part gets its help here as well, from the table alone, without the part
// being started.
std::string CommandHelpText(const CommandInfo& command) {
    std::string text = "usage: qln " + Synopsis(command) + "\n\n" + command.details;
    // The details must end with a line end: the one added here then makes the blank line before
    // the heading, which would otherwise be missing.
    text += "\nOptions:\n";
    for (const OptionInfo& o : command.options)
        text += OptionEntry(o);
    // Added for every command, so the heading above is never left without an entry, even for a
    // command such as delete that has no options of its own.
    text += Entry("-h, --help", HelpOptionSummary);
    return text;
}

std::string VersionText() {
    // QUILLON_VERSION has to be a quoted string; a bare number would not compile here. The text in
    // front is made a std::string first because two character pointers cannot be added.
    return std::string("qln (Quillon) ") + QUILLON_VERSION + "\n";
}

// Gives the names in table order, from "new, add, delete" to "sync, check, help", with no
// separator at either end.
std::string CommandNames() {
    std::string names;
    // The separator goes before a name, and is empty while nothing has been gathered yet. The name
    // is made a std::string because the separator is a plain character pointer.
    for (const CommandInfo& c : Commands())
        names += (names.empty() ? "" : ", ") + std::string(c.name);
    return names;
}

// Fits after words such as "expected": export gives "one of --vcard, --spreadsheet, --help", and
// delete gives "--help" alone.
std::string OptionNames(const CommandInfo& command) {
    std::string names;
    // Each name brings its own ", " after it, unlike in CommandNames, because "--help" always
    // follows as the last one.
    for (const OptionInfo& o : command.options)
        names += std::string(o.name) + ", ";
    // Without options of its own the command has a single choice, so "one of" is left out.
    if (names.empty())
        return "--help";
    return "one of " + names + "--help";
}

} // namespace qln
