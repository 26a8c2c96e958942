/*
 * Judges two neighbouring names by comparing each with the other's leading bytes, cut to its own
 * trimmed length.
 */
#include "store/nameorder.h"

#include "shared/strings.h"
#include "store/recordscanner.h"

#include <algorithm>

namespace store {

namespace {
constexpr std::size_t NameWidth = 40;
}

std::string_view LeadingPart(const char* name40, std::size_t n) {
    return shared::Trimmed(name40, std::min(n, NameWidth));
}

bool MayFollow(const char* a40, const char* b40) {
    const std::string_view a = shared::Trimmed(a40, NameWidth);
    const std::string_view b = shared::Trimmed(b40, NameWidth);
    // "Smith" after "Smithson" fails both tests: "Smithson" sorts above "Smith", and "Smith" only
    // equals the leading part "Smith".
    return shared::CompareBytes(a, LeadingPart(b40, a.size())) <= 0 ||
           shared::CompareBytes(b, LeadingPart(a40, b.size())) > 0;
}

} // namespace store
