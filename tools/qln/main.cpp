// qln: the command-line tool for list files.
#include "commands.h"
#include "refusal.h"

#include "platform/files.h"
#include "shared/codepage.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

const char* const Usage =
    "usage: qln new FILE | add FILE NAME [TYPE PHONE FAX ADDRESS WEBSITE EMAIL NOTES] |\n"
    "       delete FILE N | export FILE | import FILE CSV | check FILE\n";

// The limits count the words after the command name, the list file included: add takes 2 to 9, so
// a file, a name and up to seven further fields.
struct Command {
    const char* name;
    std::size_t minArgs;
    std::size_t maxArgs;
};
const Command Commands[] = {{"new", 1, 1},    {"add", 2, 9},    {"delete", 2, 2},
                            {"export", 1, 1}, {"import", 2, 2}, {"check", 1, 1}};

// Gives the exit status, 0 or 1; failures leave as exceptions, which main turns into 2.
int Run(const std::string& command, const std::vector<std::string>& args) {
    const Command* found = nullptr;
    for (const Command& c : Commands)
        if (command == c.name)
            found = &c;
    if (!found)
        throw qln::Refusal("unknown command \"" + command + "\"");
    // The branches below index args[0], and args[1] for delete and import, without a check of
    // their own, so they rely on minArgs.
    if (args.size() < found->minArgs || args.size() > found->maxArgs)
        throw qln::Refusal("wrong number of arguments for " + command);
    std::string file = qln::ToBytes(args[0], "the file name");
    if (command == "new") {
        qln::NewList(file);
    } else if (command == "add") {
        int32_t at = qln::AddListing(file, std::vector<std::string>(args.begin() + 1, args.end()));
        qln::WriteOut(std::to_string(at) + "\n");
    } else if (command == "delete") {
        qln::DeleteListing(file, args[1]);
    } else if (command == "export") {
        qln::ExportList(file);
    } else if (command == "import") {
        qln::ImportCsv(file, qln::ToBytes(args[1], "the CSV file name"));
    } else {
        // Only check is left here, as the table lookup refused unknown names; a command added to
        // the table without a branch above would run as check.
        if (qln::CheckListFile(file) > 0)
            return 1;
        qln::WriteOut("ok\n");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(Usage, stderr);
        return 2;
    }
    // Texts in the files are in the code page of the user's locale.
    shared::UseSystemCodePage();
    try {
        int status = Run(argv[1], std::vector<std::string>(argv + 2, argv + argc));
        // Buffered output may fail only when flushed, on a full disk for instance; without this
        // step such a call could still exit with 0.
        if (std::fflush(stdout) != 0)
            throw qln::Refusal("cannot write to standard output");
        return status;
    } catch (const qln::Refusal& e) {
        std::fprintf(stderr, "qln: %s\n", e.what());
    } catch (const platform::FileError& e) {
        // This message is taken as code page text and converted, while the other two handlers
        // print theirs unchanged.
        std::fprintf(stderr, "qln: %s\n", shared::CodePageToUtf8(e.what()).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qln: %s\n", e.what());
    }
    return 2;
}
