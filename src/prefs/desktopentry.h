// Desktop entries (.desktop files, the freedesktop.org Desktop Entry format):
// a shell link starts nothing on a freedesktop desktop, so each shortcut has
// an entry of the same name beside it that starts its target.
#pragma once

#include <string>

namespace prefs {

// One argument of an Exec line, quoted as the format asks (before the line
// itself is escaped as a string value): in double quotes, with `"`, "`", "$"
// and "\" after a backslash and "%" doubled.
std::string QuoteExecArgument(const std::string& utf8);

// The line by which an entry that this program wrote tells itself from one
// that the user made: every entry EncodeDesktopEntry writes ends with it.
inline constexpr const char* OwnEntryMark = "X-Quillon-Shortcut=true";

// The text of an application entry named name that starts target without
// arguments in workingDir, showing icon (a name of the icon theme, or a
// file), marked as the program's own. Texts are bytes of the system code page; the entry is UTF-8.
// Throws shared::Error of the kind InvalidInput for a text that holds a control character, which no
// line of the entry can carry unchanged.
std::string EncodeDesktopEntry(const std::string& name, const std::string& target,
                               const std::string& workingDir, const std::string& icon);

} // namespace prefs
