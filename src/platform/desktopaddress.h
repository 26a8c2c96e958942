// The addresses the desktop's handlers are given for the program's open and
// call requests. A request's text comes from a list file that anyone may
// have written, so it is only ever turned into an address of the web, of a
// mail or of a call, with every character that could change what the
// address asks for percent-encoded; a text holding a control character is
// refused.
//
// Texts are bytes of the system code page; an address is ASCII, with the
// UTF-8 bytes of every other character percent-encoded.
#pragma once

#include <optional>
#include <string>

namespace platform {

// An open request: a text beginning with "mailto:" (in any case) writes a
// mail to the rest of the text, its leading spaces left out; any other text
// is a page's address: one whose scheme is http, https or ftp (in any case)
// keeps it, written in lower case, and any other is given "http://" before
// it. Nothing when the text holds a control character.
std::optional<std::string> AddressForOpen(const std::string& text);

// A call request: "tel:" and the number. Nothing when the number holds a
// control character.
std::optional<std::string> AddressForCall(const std::string& number);

} // namespace platform
