/*
 * Chooses the written form by byte count alone, then slices the text at fixed positions.
 */
#include "shared/phoneformat.h"

namespace shared {

std::string FormatPhoneNumber(const std::string& text) {
    if (text.size() == 7)
        return text.substr(0, 3) + "-" + text.substr(3, 4);
    if (text.size() == 10)
        return "(" + text.substr(0, 3) + ") " + text.substr(3, 3) + "-" + text.substr(6, 4);
    return text;
}

} // namespace shared
