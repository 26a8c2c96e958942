// A check of a list file on disk: every way in which it differs from what the
// store keeps and expects.
#pragma once

#include <string>
#include <vector>

namespace store {

// One text per problem found: a file shorter than its head, a head that does
// not begin as a new list's does, a partial record after the last one, names
// in an order that no insertions make, a stored letter index that differs
// from the one the records give. Empty when the file is sound.
std::vector<std::string> CheckList(const std::string& path);

} // namespace store
