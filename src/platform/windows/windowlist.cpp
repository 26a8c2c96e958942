/*
 * Turns a window handle into the socket file of its endpoint and exchanges one request with it, or
 * calls the endpoint object directly when it lives in the calling thread. Messages, data and
 * foreground requests share AskValue, which looks the file up afresh on each call. Listing instead
 * puts the remote windows into one AskAll batch and merges their titles with the local ones in
 * file order.
 */
#include "platform/windows/windowlist.h"

#include "platform/windows/endpointfolder.h"
#include "platform/windows/endpointname.h"
#include "platform/windows/windowprotocol.h"
#include "platform/windows/windowquery.h"
#include "shared/strings.h"

namespace platform::windows {

namespace {

// Cuts to 254 bytes before trimming, so a title of 300 bytes first loses its last 46 and Trim
// works on what is left.
std::string AsListed(const std::string& title) {
    return shared::Trim(title.substr(0, TitleBufferChars - 1));
}

std::optional<int32_t> AskValue(WindowHandle window, const protocol::Request& request, int waitMs) {
    std::string folder = EndpointFolder();
    std::string path = folder.empty() ? std::string() : FindEndpoint(folder, window);
    if (path.empty())
        return std::nullopt;
    // This same thread serves the endpoint found here, so blocking on its socket would hold up the
    // very answer awaited.
    if (WindowEndpoint* local = WindowEndpoint::FindLocal(window, path)) {
        if (request.kind == protocol::Kind::Foreground) {
            local->BringToFront();
            return 1;
        }
        if (request.kind == protocol::Kind::Data)
            return local->DispatchData(request.message, request.wparam, request.data);
        return local->Dispatch(request.message, request.wparam, request.lparam);
    }
    Exchange exchange = AskAll({path}, request, waitMs).front();
    // Any other failure leaves the file in place, so a window that is merely slow can still be
    // found later.
    if (exchange.outcome == Outcome::Dead)
        RemoveDeadSocket(path);
    if (exchange.outcome != Outcome::Answered)
        return std::nullopt;
    return protocol::DecodeValueHead(exchange.head);
}

} // namespace

std::vector<WindowInfo> ListTopLevelWindows(int waitMs) {
    std::vector<WindowInfo> windows;
    std::string folder = EndpointFolder();
    if (folder.empty())
        return windows;
    std::vector<EndpointFile> files = EndpointFiles(folder);
    // The windows of this thread answer at once; all others are asked
    // together.
    std::vector<WindowEndpoint*> local(files.size(), nullptr);
    std::vector<std::string> remote;
    for (std::size_t i = 0; i < files.size(); ++i) {
        local[i] = WindowEndpoint::FindLocal(files[i].handle, files[i].path);
        if (!local[i])
            remote.push_back(files[i].path);
    }
    protocol::Request request;
    request.kind = protocol::Kind::Title;
    std::vector<Exchange> answers = AskAll(remote, request, waitMs);
    // Steps for remote files only, since answers run parallel to remote, not to files: with files
    // A, B, C and B local, A takes answers[0] and C takes answers[1].
    std::size_t next = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (local[i]) {
            windows.push_back({files[i].handle, AsListed(local[i]->TitleBytes())});
            continue;
        }
        const Exchange& exchange = answers[next++];
        if (exchange.outcome == Outcome::Dead)
            RemoveDeadSocket(files[i].path);
        if (exchange.outcome == Outcome::Dead || exchange.outcome == Outcome::Gone)
            continue;
        windows.push_back({files[i].handle, AsListed(exchange.body)});
    }
    return windows;
}

std::optional<int32_t> SendWindowMessage(WindowHandle window, uint32_t msg, int64_t wparam,
                                         int64_t lparam, int waitMs) {
    protocol::Request request;
    request.kind = protocol::Kind::Message;
    request.message = msg;
    request.wparam = wparam;
    request.lparam = lparam;
    return AskValue(window, request, waitMs);
}

std::optional<int32_t> SendWindowData(WindowHandle window, uint32_t msg, int64_t wparam,
                                      const std::string& data, int waitMs) {
    // Checked before the lookup, so the limit also holds for a local window, whose data never
    // passes through DecodeRequest.
    if (data.size() > protocol::MaxDataBytes)
        return std::nullopt;
    return AskValue(window, protocol::DataRequest(msg, wparam, data), waitMs);
}

bool SetForegroundWindow(WindowHandle window, int waitMs) {
    protocol::Request request;
    request.kind = protocol::Kind::Foreground;
    // Whatever value comes back counts as success, even 0.
    return AskValue(window, request, waitMs).has_value();
}

} // namespace platform::windows
