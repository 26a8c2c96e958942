/*
 * Builds the text of a desktop entry from code page strings. Each text is checked and converted by
 * Utf8, then escaped by StringValue; the target is quoted as an Exec argument between those two
 * steps.
 */
#include "prefs/desktopentry.h"

#include "shared/codepage.h"
#include "shared/error.h"

namespace prefs {

namespace {

std::string Utf8(const std::string& bytes, const char* what) {
    // A line feed in a name would otherwise begin a new line of the entry. The bytes are taken as
    // unsigned, so those from 0x80 up are not mistaken for control characters.
    for (unsigned char c : bytes)
        if (c < 0x20 || c == 0x7F)
            throw shared::Error(shared::ErrorKind::InvalidInput,
                                std::string("desktop entry: a control character in the ") + what);
    return shared::CodePageToUtf8(bytes);
}

// A value as the format's string type writes it: backslashes escaped, and a
// leading space kept from being read as space around the "=".
std::string StringValue(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        if (c == '\\')
            out += "\\\\";
        else if (c == ' ' && out.empty())
            out += "\\s";
        else
            out.push_back(c);
    }
    return out;
}

} // namespace

std::string QuoteExecArgument(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out.push_back('\\');
        // A single "%" starts a field code in Exec, so "100%" becomes "100%%".
        if (c == '%')
            out.push_back('%');
        out.push_back(c);
    }
    return out + "\"";
}

std::string EncodeDesktopEntry(const std::string& name, const std::string& target,
                               const std::string& workingDir, const std::string& icon) {
    // Quoting comes first and escaping second: "$" becomes "\$" here and "\\$" in the file.
    std::string exec = QuoteExecArgument(Utf8(target, "target"));
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           StringValue(Utf8(name, "name")) + "\nExec=" + StringValue(exec) +
           "\nPath=" + StringValue(Utf8(workingDir, "working directory")) +
           "\nIcon=" + StringValue(Utf8(icon, "icon")) + "\n" + OwnEntryMark + "\n";
}

} // namespace prefs
