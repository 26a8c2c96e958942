// Cards as export --vcard writes them: vCard 4.0 (RFC 6350) in UTF-8, lines
// ended by CR LF and folded at 75 octets, texts with the RFC's backslash
// escapes.
#pragma once

#include "store/listformat.h"

#include <array>
#include <string>
#include <string_view>

namespace qln {

// Appends the card of one listing, its fields in UTF-8 and in record order:
// FN from the name, TEL with TYPE=voice and TYPE=fax, ADR with its LABEL from
// the address, URL, EMAIL, NOTE, and the type as CATEGORIES. An empty field
// gives no property (the name always gives FN).
void AppendCard(const std::array<std::string_view, store::FieldCount>& fields, std::string& out);

} // namespace qln
