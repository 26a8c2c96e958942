/*
 * Turns the parsed words of each command into a call that does the work, and returns the exit
 * status. The handlers index inv.args without a check because Parse has already held their number
 * to the command's limits. Bad input is thrown as Refusal, which Main reports.
 */
#include "handlers.h"

#include "commands.h"
#include "refusal.h"

#include <string>
#include <vector>

namespace qln {

namespace {

// The list file, the first argument of every command but help.
std::string ListFile(const Invocation& inv) {
    return ToBytes(inv.args[0], "the file name");
}

// Only the presence of an option counts here. AddListing does not read skip, which matters to
// import alone.
RowRules RulesOf(const Invocation& inv) {
    RowRules rules;
    rules.nameCase = inv.options.count("--keep-case") ? NameCase::AsGiven : NameCase::Capitals;
    rules.cut = inv.options.count("--cut") > 0;
    rules.skip = inv.options.count("--skip") > 0;
    return rules;
}

} // namespace

int RunNew(const Invocation& inv) {
    NewList(ListFile(inv));
    return 0;
}

int RunAdd(const Invocation& inv) {
    const std::string file = ListFile(inv);
    // The listing is in the file before its number is printed, so a failed print ends with status
    // 3, not 2.
    int32_t at = AddListing(file, std::vector<std::string>(inv.args.begin() + 1, inv.args.end()),
                            RulesOf(inv));
    WriteOut(std::to_string(at) + "\n");
    return 0;
}

int RunDelete(const Invocation& inv) {
    DeleteListing(ListFile(inv), inv.args[1]);
    return 0;
}

int RunExport(const Invocation& inv) {
    ExportFormat format = ExportFormat::Csv;
    auto vcard = inv.options.find("--vcard");
    if (vcard != inv.options.end()) {
        // A bare --vcard has an empty value and means 4.0. The options are settled before the list
        // is opened, so --vcard=2.1 is refused without any output.
        if (vcard->second.empty() || vcard->second == "4.0")
            format = ExportFormat::Vcard;
        else if (vcard->second == "3.0")
            format = ExportFormat::Vcard3;
        else
            throw Refusal("--vcard takes 3.0 or 4.0, not \"" + vcard->second + "\"");
    }
    if (inv.options.count("--spreadsheet")) {
        if (format != ExportFormat::Csv)
            throw Refusal("--spreadsheet writes CSV; it cannot go with --vcard");
        format = ExportFormat::Spreadsheet;
    }
    ExportList(ListFile(inv), format);
    return 0;
}

int RunImport(const Invocation& inv) {
    const std::string file = ListFile(inv);
    ImportFile(file, ToBytes(inv.args[1], "the name of the file to import"), RulesOf(inv));
    return 0;
}

int RunSearch(const Invocation& inv) {
    SearchListings(ListFile(inv), inv.options);
    return 0;
}

int RunReverse(const Invocation& inv) {
    ReverseLookup(ListFile(inv), inv.args[1]);
    return 0;
}

int RunCheck(const Invocation& inv) {
    // Status 1 means that problems were found and printed; a file that cannot be checked throws
    // instead and ends with 2.
    if (CheckListFile(ListFile(inv)) > 0)
        return 1;
    WriteOut("ok\n");
    return 0;
}

int RunHelp(const Invocation& inv) {
    WriteOut(inv.args.empty() ? HelpText() : CommandHelpText(CommandNamed(inv.args[0])));
    return 0;
}

} // namespace qln
