// qln print: the list as a phone book prints it, written to a PDF file. It
// needs Qt (its Gui module, on the offscreen platform), so it runs in a part
// of qln of its own, qln-print (parts.h); a build without Qt has none.
#pragma once

#include "usage.h"

#include <string>

namespace qln {

enum class Paper { A4, Letter };

inline constexpr int MaxColumns = 6;

struct PrintOptions {
    int columns = 3; // 1 to MaxColumns
    Paper paper = Paper::A4;
};

// Writes every listing of the list file to the PDF file, streaming the list
// through one pass, and returns the number of pages written. The PDF is
// written whole under a scratch name and then put in place; a failure leaves
// whatever was there before. Refuses a PDF path that names the list itself.
int PrintDirectory(const std::string& file, const std::string& pdf, const PrintOptions& options);

// The options of a call of print (--columns, --paper); Refusal for a value
// they do not take.
PrintOptions PrintOptionsOf(const Invocation& inv);
// The checks that qln makes before it starts the part: what the handler
// refuses before it reads the list.
void CheckPrint(const Invocation& inv);
// The handler of qln print: FILE PDF, --columns and --paper.
int RunPrint(const Invocation& inv);

} // namespace qln
