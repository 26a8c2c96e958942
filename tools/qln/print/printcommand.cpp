// The handler of qln print: its options read, the directory printed.
#include "print/directory.h"

#include "commands.h"
#include "refusal.h"

#include <string>

namespace qln {

namespace {

PrintOptions PrintOptionsOf(const Invocation& inv) {
    PrintOptions options;
    auto columns = inv.options.find("--columns");
    if (columns != inv.options.end()) {
        const std::string& v = columns->second;
        if (v.size() != 1 || v[0] < '1' || v[0] > '0' + MaxColumns)
            throw Refusal("--columns takes a number from 1 to " + std::to_string(MaxColumns) +
                          ", not \"" + v + "\"");
        options.columns = v[0] - '0';
    }
    auto paper = inv.options.find("--paper");
    if (paper != inv.options.end()) {
        if (paper->second == "a4")
            options.paper = Paper::A4;
        else if (paper->second == "letter")
            options.paper = Paper::Letter;
        else
            throw Refusal("--paper takes a4 or letter, not \"" + paper->second + "\"");
    }
    return options;
}

} // namespace

int RunPrint(const Invocation& inv) {
    const std::string file = ToBytes(inv.args[0], "the file name");
    const int pages =
        PrintDirectory(file, ToBytes(inv.args[1], "the PDF file name"), PrintOptionsOf(inv));
    WriteOut(std::to_string(pages) + (pages == 1 ? " page\n" : " pages\n"));
    return 0;
}

} // namespace qln
