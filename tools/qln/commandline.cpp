#include "commandline.h"

#include "commands.h"
#include "parts.h"
#include "refusal.h"
#include "usage.h"

#include "platform/files.h"
#include "shared/codepage.h"

#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace qln {

namespace {

// A word that names an option rather than a value: it begins with "--", or is
// -h. A lone "-" and negative numbers are values.
bool IsOption(const std::string& word) {
    return word.rfind("--", 0) == 0 || word == "-h";
}

bool IsHelp(const std::string& word) {
    return word == "--help" || word == "-h";
}

// Help is asked for by --help as the one word after the command; anywhere
// else it is a mistake, never a value that makes the command print its usage
// instead of doing its work.
bool AsksForHelp(const std::vector<std::string>& words) {
    return words.size() == 1 && IsHelp(words[0]);
}

// The words after the command name: options wherever they stand before a
// lone "--", as --name VALUE or --name=VALUE when they take a value; the rest
// are the arguments in order.
Invocation Parse(const qln::CommandInfo& command, const std::vector<std::string>& words) {
    Invocation inv;
    inv.command = &command;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (optionsEnded || !IsOption(word)) {
            inv.args.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (IsHelp(word))
            throw qln::Refusal(
                word + " asks for the usage only as the one word after the command (qln " +
                command.name + " " + word + "); a value that begins with \"-\" goes after \"--\"");
        std::size_t equals = word.find('=');
        std::string name = word.substr(0, equals);
        const qln::OptionInfo* option = qln::FindOption(command, name);
        if (!option)
            throw qln::Refusal("unknown option \"" + word + "\" for " + command.name +
                               "; expected " + qln::OptionNames(command) +
                               " (a value that begins with \"--\" goes after \"--\")");
        std::string value;
        if (equals != std::string::npos) {
            if (!option->value)
                throw qln::Refusal("option " + name + " takes no value");
            value = word.substr(equals + 1);
        } else if (option->value && !option->valueOptional) {
            if (i + 1 == words.size())
                throw qln::Refusal("option " + name + " takes a value: " + option->value);
            value = words[++i];
        }
        if (!inv.options.emplace(name, value).second)
            throw qln::Refusal("option " + name + " is given twice");
    }
    if (inv.args.size() < command.minArgs || inv.args.size() > command.maxArgs)
        throw qln::Refusal("wrong number of arguments for " + std::string(command.name) +
                           "; expected " + command.arguments);
    return inv;
}

// Runs a command: by the table's handler, by the one this part of qln holds,
// or, in qln itself, by starting the part that holds it.
int Run(const Invocation& inv, const std::vector<std::string>& words,
        const std::vector<PartCommand>& held) {
    const CommandInfo& command = *inv.command;
    if (command.run)
        return command.run(inv);
    for (const PartCommand& c : held)
        if (std::string(c.name) == command.name)
            return c.run(inv);
    if (command.part && held.empty()) {
        if (command.check)
            command.check(inv);
        StartPart(command, words);
    }
    throw Refusal(std::string("this qln cannot ") + command.name);
}

// The first word picks what qln does: a command, --help (as the command
// help) or --version.
int Start(const std::string& first, const std::vector<std::string>& rest,
          const std::vector<PartCommand>& held) {
    if (first == "--version") {
        if (!rest.empty())
            throw qln::Refusal("--version takes no arguments");
        qln::WriteOut(qln::VersionText());
        return 0;
    }
    if (!IsHelp(first) && first.size() > 1 && first[0] == '-')
        throw qln::Refusal("unknown option \"" + first +
                           "\"; expected --help, --version or a command (" + qln::CommandNames() +
                           ")");
    const qln::CommandInfo& command =
        IsHelp(first) ? qln::CommandNamed("help") : qln::CommandNamed(first);
    if (AsksForHelp(rest)) {
        qln::WriteOut(qln::CommandHelpText(command));
        return 0;
    }
    std::vector<std::string> words = {first};
    words.insert(words.end(), rest.begin(), rest.end());
    return Run(Parse(command, rest), words, held);
}

} // namespace

int Main(int argc, char** argv, const std::vector<PartCommand>& held) {
    if (argc < 2) {
        std::fputs(qln::UsageLines().c_str(), stderr);
        return 2;
    }
    // Texts in the files are in the code page of the user's locale.
    shared::UseSystemCodePage();
    try {
        int status = Start(argv[1], std::vector<std::string>(argv + 2, argv + argc), held);
        if (std::fflush(stdout) != 0)
            throw qln::Refusal(shared::ErrorKind::Io, "cannot write to standard output");
        return status;
    } catch (const qln::Refusal& e) {
        std::fprintf(stderr, "qln: %s\n", qln::Printable(e.what()).c_str());
    } catch (const shared::Error& e) {
        // The program's errors carry texts in the code page; qln's own
        // refusals (above) are UTF-8.
        std::fprintf(stderr, "qln: %s\n", qln::Printable(shared::CodePageToUtf8(e.what())).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qln: %s\n", qln::Printable(e.what()).c_str());
    }
    // 2 says that nothing changed; a failure after the change was made, such
    // as its output, says 3.
    return qln::ChangeMade() ? 3 : 2;
}

} // namespace qln
