// The words of qln print read and checked, in qln and in its part alike.
#include "print/directory.h"

#include "commands.h"
#include "refusal.h"

#include <string>

namespace qln {

PrintOptions PrintOptionsOf(const Invocation& inv) {
    PrintOptions options;
    auto columns = inv.options.find("--columns");
    if (columns != inv.options.end()) {
        const std::string& v = columns->second;
        // The size is tested first, so v[0] is read only from a value of one character: "3"
        // passes, "03" and "12" are refused. MaxColumns has to stay a single digit for this bound
        // to work.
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

// Makes the same conversions as RunPrint and drops their results, so that a bad option throws here
// without a page being drawn.
void CheckPrint(const Invocation& inv) {
    ToBytes(inv.args[0], "the file name");
    ToBytes(inv.args[1], "the PDF file name");
    PrintOptionsOf(inv);
}

} // namespace qln
