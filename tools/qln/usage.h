// What qln says of itself and what it does: the commands it knows, the
// handler of each, the arguments and options each takes, and the texts of
// --help, help COMMAND and --version. A new command is one entry of
// Commands() and its handler.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace qln {

struct CommandInfo;

// One call of a command with its words sorted out, as its handler takes it.
struct Invocation {
    const CommandInfo* command = nullptr;
    std::vector<std::string> args;
    // The options given, each with its value ("" for a switch).
    std::map<std::string, std::string> options;
};

// Does a command's work; returns the exit status. Failures are thrown
// (Refusal, platform::FileError).
using Handler = int (*)(const Invocation&);
// Finds mistakes in a command's words before it runs; throws Refusal.
using Check = void (*)(const Invocation&);

struct OptionInfo {
    const char* name;  // "--paper"
    const char* value; // what its value is, as the usage shows it ("a4|letter"); null for a switch
    const char* summary; // one line
    // The value may be left out (--vcard alone); it is then given only as
    // --name=VALUE.
    bool valueOptional = false;
};

struct CommandInfo {
    const char* name;
    // Null for a command that a part of qln runs (part, below).
    Handler run;
    std::size_t minArgs;
    std::size_t maxArgs;
    const char* arguments;           // as the usage shows them: "FILE N"
    const char* summary;             // one line of the command list
    const char* details;             // the paragraphs of help COMMAND, lines ended by '\n'
    std::vector<OptionInfo> options; // besides --help, which every command takes
    // The program beside qln that runs the command, for a command that needs
    // libraries no other command loads ("qln-print", with Qt Gui): qln starts
    // it in its own place when the command runs (parts.h). Null for the
    // commands that qln runs itself.
    const char* part = nullptr;
    // For a command of a part: the checks of its words that qln makes itself
    // before it starts the part, so that a mistake is told alike whether or
    // not the part is there. Null: none but the table's.
    Check check = nullptr;
};

// Every command, in the order the help lists them.
const std::vector<CommandInfo>& Commands();
// The command of that name; null when there is none.
const CommandInfo* FindCommand(const std::string& name);
// The same, or Refusal naming the commands there are.
const CommandInfo& CommandNamed(const std::string& name);
// The option of that name of a command; null when it has none.
const OptionInfo* FindOption(const CommandInfo& command, const std::string& name);

// The whole usage: qln --help and qln help.
std::string HelpText();
// The usage of one command: qln help COMMAND and qln COMMAND --help.
std::string CommandHelpText(const CommandInfo& command);
// The short usage shown when qln is started without a command.
std::string UsageLines();
// "qln (Quillon) VERSION".
std::string VersionText();

// "new, add, ..., help" for the messages that say what was expected.
std::string CommandNames();
// "--help", or "one of --vcard, --help", for the messages about one command.
std::string OptionNames(const CommandInfo& command);

} // namespace qln
