/*
 * Splits a text by one forward scan, each step starting after the CR, and its LF, that ended the
 * line before.
 */
#include "support/textlines.h"

namespace fuzz {

std::vector<std::string> LinesOf(const std::string& content) {
    const std::string text = content.substr(0, content.find('\x1A'));
    std::vector<std::string> lines;
    std::size_t at = 0;
    // A CR at the very end adds no empty line: "A\r" gives just "A".
    while (at < text.size()) {
        const std::size_t cr = text.find('\r', at);
        if (cr == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, cr - at));
        at = cr + 1;
        if (at < text.size() && text[at] == '\n')
            ++at;
    }
    return lines;
}

} // namespace fuzz
