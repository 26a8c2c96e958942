// The stand-in of qln sync in a build without Qt: it refuses.
#include "carddav/synccommand.h"

#include "refusal.h"

namespace qln {

int RunSync(const Invocation&) {
    throw Refusal("this qln was built without the network; sync needs a build with Qt");
}

} // namespace qln
