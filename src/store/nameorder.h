// The order of names that insertions keep. An insertion places its name
// directly after the last record whose leading part (as many bytes as the new
// name has, trimmed) sorts below it, so a list built by insertions is in
// ascending order of trimmed names wherever names hold no control bytes and
// begin with no space, and in a looser order where they do. A check of a list
// accepts exactly the neighbours that insertions can make.
#pragma once

#include <cstddef>
#include <string_view>

namespace store {

// The name's first n bytes (the whole name when shorter), trimmed: what an
// insertion of a name of n bytes compares with. name40: a decoded name field.
std::string_view LeadingPart(const char* name40, std::size_t n);

// True when a record named b may follow one named a in a list that
// insertions built: b was placed after a (b sorts above a's leading part as
// long as b), or a was placed before b (a does not sort above b's leading
// part as long as a). a40, b40: decoded name fields of 40 bytes.
bool MayFollow(const char* a40, const char* b40);

} // namespace store
