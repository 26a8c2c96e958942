// The handler of qln print, in its part.
#include "print/directory.h"

#include "commands.h"
#include "refusal.h"

#include <string>

namespace qln {

int RunPrint(const Invocation& inv) {
    const std::string file = ToBytes(inv.args[0], "the file name");
    const int pages =
        PrintDirectory(file, ToBytes(inv.args[1], "the PDF file name"), PrintOptionsOf(inv));
    WriteOut(std::to_string(pages) + (pages == 1 ? " page\n" : " pages\n"));
    return 0;
}

} // namespace qln
