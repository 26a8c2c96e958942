// Cards as address books and phones write them: vCard 2.1, 3.0 and 4.0,
// read into the rows of an import.
#pragma once

#include "importrows.h"
#include "textstream.h"

#include <array>
#include <string>
#include <vector>

namespace qln {

// Every card of a vCard text, one row each: the name from FN (from N, or
// ORG, when FN is missing or empty), in capitals as the program's name edit
// makes them unless nameCase keeps it, the type from CATEGORIES (from ORG when there are none and
// the name is not from it), the voice number marked preferred (else the first voice number) as the
// phone and the first fax number as the fax, the address from ADR (or LABEL), and URL, EMAIL and
// NOTE. Refuses (Refusal naming shown, the card and its line) a malformed card, a card without a
// name, and a text the code page cannot hold.
// Where sources is given, it gets for each card the line (1 for the first)
// at which the property of each field begins, 0 for a field from none.
using CardSources = std::array<std::size_t, store::FieldCount>;
NewRows ParseVcards(const std::string& text, const std::string& shown,
                    NameCase nameCase = NameCase::Capitals,
                    std::vector<CardSources>* sources = nullptr);
// The same from a text read as it goes, into the rows of an import, by their
// rules: a card they leave out is named on standard error.
void ReadVcards(TextStream& text, const std::string& shown, NewRows& rows);

} // namespace qln
