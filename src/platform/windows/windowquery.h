// Requests to the endpoints of other programs, many at once: every endpoint
// is asked at the same time and all answers are awaited within one wait, so
// endpoints that never answer cost one wait together, not one each.
#pragma once

#include "platform/windows/windowprotocol.h"

#include <string>
#include <vector>

namespace platform::windows {

enum class Outcome {
    Answered, // a well-formed answer came in time
    Dead,     // the socket file is there but no program listens at it
    Gone,     // the socket file is no longer there
    Silent,   // no answer in time, a foreign answer, or another user's peer
};

struct Exchange {
    Outcome outcome = Outcome::Silent;
    std::string head; // the answer's head
    std::string body; // the title that follows a title answer's head
};

// Sends the request to the endpoint at each path and collects the answers,
// in the order of the paths, all within waitMs.
std::vector<Exchange> AskAll(const std::vector<std::string>& paths,
                             const protocol::Request& request, int waitMs);

} // namespace platform::windows
