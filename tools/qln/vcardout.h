// Cards as export --vcard writes them: vCard 4.0 (RFC 6350) or 3.0 (RFC 2426)
// in UTF-8, lines ended by CR LF and folded at 75 octets, texts with the RFCs'
// backslash escapes.
#pragma once

#include "store/listformat.h"

#include <array>
#include <string>
#include <string_view>

namespace qln {

enum class VcardVersion { V3, V4 };

// The eight fields of a listing in UTF-8, in record order.
using CardFields = std::array<std::string_view, store::FieldCount>;

// Appends the properties a listing gives a card, in this order: FN and N from
// the name (N splits "FAMILY, GIVEN" at its first comma), the phone as the
// preferred work voice number, the fax, ADR from the address (with its LABEL:
// a parameter in 4.0, a property in 3.0), URL, EMAIL, NOTE, and the type as
// CATEGORIES. An empty field gives no property (the name always gives FN and
// N).
// Only the fields of the set of field bits only (1 << store::Field) give
// their properties, where it is given.
void AppendListingProperties(const CardFields& fields, VcardVersion version, std::string& out,
                             unsigned only = ~0u);

// Appends the card of one listing: BEGIN, VERSION, UID, the listing's
// properties and END.
void AppendCard(const CardFields& fields, VcardVersion version, std::string_view uid,
                std::string& out);

// One content line, folded: a line end and a space before each octet that
// would pass the 75th of its line, never inside a UTF-8 character.
void AppendFolded(std::string_view line, std::string& out);

} // namespace qln
