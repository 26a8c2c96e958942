// The stand-in of qln print in a build without Qt.
#include "print/directory.h"

#include "refusal.h"

namespace qln {

int PrintDirectory(const std::string&, const std::string&, const PrintOptions&) {
    throw Refusal("this qln was built without Qt, which print needs");
}

} // namespace qln
