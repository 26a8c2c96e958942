// Shell link files (.lnk), in the published Shell Link binary file format,
// as far as a shortcut to a program needs it.
#pragma once

#include <string>

namespace prefs {

// The bytes of a shell link to the local file target, with workingDir as its
// working directory and no arguments: the header, a LinkInfo holding the
// target as its local base path (on a fixed volume without label or serial
// number), the working directory string and the closing block; nothing else.
// Description, icon, hot key and show command keep the format's defaults.
// Texts are bytes of the system code page and are written as such (the link
// is not marked as Unicode). Throws shared::Error of the kind InvalidInput
// for a text that holds a zero byte or a working directory longer than 65535
// bytes.
std::string EncodeShellLink(const std::string& target, const std::string& workingDir);

} // namespace prefs
