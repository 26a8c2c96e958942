/*
 * Puts one request to many Unix sockets from a single thread. AskAll encodes the request once,
 * opens a nonblocking socket per path and moves each query through Connecting, Sending and
 * Receiving to Done, with one poll loop and one deadline for them all. Connect, Send and Receive
 * each do what can be done at the moment and return, so the loop calls them again until the query
 * is Done. Finish is the one way into Done.
 */
#include "platform/windows/windowquery.h"

#include "platform/windows/endpointfolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::windows {

namespace {

using Clock = std::chrono::steady_clock;

// How soon a connection that found the endpoint's queue full tries again.
constexpr int ConnectRetryMs = 5;

enum class Stage { Connecting, Sending, Receiving, Done };

// Owns its descriptor but has no destructor, so each query must pass through Finish to have it
// closed.
struct Query {
    int fd = -1;
    Stage stage = Stage::Connecting;
    sockaddr_un address{};
    std::size_t sent = 0;
    std::string received;
    // Size of the part being read: first the head, then the title's length.
    std::size_t wanted = protocol::AnswerHeadSize;
    bool headRead = false;
    Exchange result;
};

void Finish(Query& q, Outcome outcome) {
    q.result.outcome = outcome;
    q.stage = Stage::Done;
    if (q.fd >= 0) {
        ::close(q.fd);
        q.fd = -1;
    }
}

void Connect(Query& q) {
    int rc = ::connect(q.fd, reinterpret_cast<const sockaddr*>(&q.address), sizeof q.address);
    if (rc != 0) {
        // A full queue gives poll nothing to wait for, so the query stays in Connecting and the
        // same connect is made again. EISCONN then means an earlier attempt succeeded.
        switch (errno) {
        case EAGAIN: // the endpoint's queue is full
        case EINTR:
        case EINPROGRESS:
        case EALREADY:
            return;
        case EISCONN:
            break;
        case ECONNREFUSED:
            return Finish(q, Outcome::Dead);
        case ENOENT:
            return Finish(q, Outcome::Gone);
        default:
            return Finish(q, Outcome::Silent);
        }
    }
    // Checked before the stage changes, so no byte of the request reaches another user's program.
    if (!PeerIsCurrentUser(q.fd))
        return Finish(q, Outcome::Silent);
    q.stage = Stage::Sending;
}

void Send(Query& q, const std::string& request) {
    // MSG_NOSIGNAL turns a closed peer into an error here; without it SIGPIPE could end the
    // program.
    ssize_t n = ::send(q.fd, request.data() + q.sent, request.size() - q.sent, MSG_NOSIGNAL);
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            Finish(q, Outcome::Silent);
        return;
    }
    q.sent += static_cast<std::size_t>(n);
    if (q.sent == request.size())
        q.stage = Stage::Receiving;
}

void Receive(Query& q, protocol::Kind kind) {
    char buffer[2048];
    // Never reads past the current part, so title bytes cannot land in the head. A title of 5000
    // bytes takes at least three reads, of 2048, 2048 and 904. The room is never 0, so a result of
    // 0 from recv means the peer closed.
    std::size_t room = std::min(sizeof buffer, q.wanted - q.received.size());
    ssize_t n = ::recv(q.fd, buffer, room, 0);
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            Finish(q, Outcome::Silent);
        return;
    }
    if (n == 0) // closed before the whole answer
        return Finish(q, Outcome::Silent);
    q.received.append(buffer, static_cast<std::size_t>(n));
    if (q.received.size() < q.wanted)
        return;
    if (q.headRead) {
        q.result.body = std::move(q.received);
        return Finish(q, Outcome::Answered);
    }
    q.result.head = std::move(q.received);
    q.received.clear();
    if (kind != protocol::Kind::Title) {
        bool wellFormed = protocol::DecodeValueHead(q.result.head).has_value();
        return Finish(q, wellFormed ? Outcome::Answered : Outcome::Silent);
    }
    std::optional<std::size_t> length = protocol::DecodeTitleHead(q.result.head);
    if (!length)
        return Finish(q, Outcome::Silent);
    // An empty title ends here: with nothing wanted, the next recv would return 0 and pass for a
    // closed connection.
    if (*length == 0)
        return Finish(q, Outcome::Answered);
    q.headRead = true;
    q.wanted = *length;
}

} // namespace

std::vector<Exchange> AskAll(const std::vector<std::string>& paths,
                             const protocol::Request& request, int waitMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    const std::string bytes = protocol::EncodeRequest(request);
    // Sized once and never grown, because the loop keeps pointers to its elements.
    std::vector<Query> queries(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        Query& q = queries[i];
        q.address.sun_family = AF_UNIX;
        // The terminating null must fit too: a sun_path of 108 bytes holds a path of up to 107.
        if (paths[i].size() >= sizeof q.address.sun_path) {
            Finish(q, Outcome::Silent);
            continue;
        }
        std::memcpy(q.address.sun_path, paths[i].c_str(), paths[i].size() + 1);
        q.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (q.fd < 0) {
            Finish(q, Outcome::Silent);
            continue;
        }
        Connect(q);
    }

    std::vector<pollfd> waiting;
    std::vector<Query*> of;
    for (;;) {
        // Rebuilt each round, as stages change; waiting[k] and of[k] belong to the same query.
        waiting.clear();
        of.clear();
        bool connecting = false;
        for (Query& q : queries) {
            if (q.stage == Stage::Connecting)
                connecting = true;
            else if (q.stage != Stage::Done) {
                short events = q.stage == Stage::Sending ? POLLOUT : POLLIN;
                waiting.push_back({q.fd, events, 0});
                of.push_back(&q);
            }
        }
        if (waiting.empty() && !connecting)
            break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // With waitMs 0 only the first connects are made: Dead and Gone are still told, the rest
        // end Silent.
        if (left.count() <= 0)
            break;
        int timeout = static_cast<int>(
            connecting ? std::min<long long>(left.count(), ConnectRetryMs) : left.count());
        int ready = ::poll(waiting.data(), static_cast<nfds_t>(waiting.size()), timeout);
        if (ready < 0 && errno != EINTR)
            break;
        // An error or hang-up also sets revents, and the send or recv that follows finds out
        // which. After EINTR ready is -1 and this pass is skipped.
        for (std::size_t k = 0; ready > 0 && k < waiting.size(); ++k) {
            if (waiting[k].revents == 0)
                continue;
            Query& q = *of[k];
            if (q.stage == Stage::Sending)
                Send(q, bytes);
            else
                Receive(q, request.kind);
        }
        for (Query& q : queries) {
            if (q.stage == Stage::Connecting)
                Connect(q);
            if (q.stage == Stage::Sending)
                Send(q, bytes);
        }
    }

    std::vector<Exchange> exchanges;
    exchanges.reserve(queries.size());
    // A query cut off by the deadline may already hold a title's head, so the outcome must be
    // looked at first.
    for (Query& q : queries) {
        if (q.stage != Stage::Done)
            Finish(q, Outcome::Silent);
        exchanges.push_back(std::move(q.result));
    }
    return exchanges;
}

} // namespace platform::windows
