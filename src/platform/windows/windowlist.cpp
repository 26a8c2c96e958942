#include "platform/windows/windowlist.h"

#include "platform/windows/endpointfolder.h"
#include "platform/windows/endpointname.h"
#include "platform/windows/windowprotocol.h"
#include "shared/strings.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace platform::windows {

namespace {

enum class Outcome { Answered, Dead, Silent };

struct Exchange {
    Outcome outcome = Outcome::Silent;
    std::string head;
    std::string body;
};

bool ReadExactly(QLocalSocket& socket, std::size_t n, std::string& out,
                 const QDeadlineTimer& deadline) {
    while (static_cast<std::size_t>(socket.bytesAvailable()) < n) {
        if (socket.state() != QLocalSocket::ConnectedState || deadline.hasExpired())
            return false;
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())) &&
            static_cast<std::size_t>(socket.bytesAvailable()) < n)
            return false;
    }
    QByteArray bytes = socket.read(static_cast<qint64>(n));
    out.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

// One request to the endpoint at path and its answer, all within waitMs.
Exchange Ask(const std::string& path, const protocol::Request& request, int waitMs) {
    Exchange result;
    QDeadlineTimer deadline(waitMs);
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
        if (socket.error() == QLocalSocket::ConnectionRefusedError)
            result.outcome = Outcome::Dead;
        return result;
    }
    if (!PeerIsCurrentUser(socket.socketDescriptor())) {
        socket.abort();
        return result;
    }
    std::string bytes = protocol::EncodeRequest(request);
    socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())) &&
        socket.bytesToWrite() > 0)
        return result;
    if (!ReadExactly(socket, protocol::AnswerHeadSize, result.head, deadline))
        return result;
    if (request.kind == protocol::Kind::Title) {
        std::optional<std::size_t> n = protocol::DecodeTitleHead(result.head);
        if (!n || !ReadExactly(socket, *n, result.body, deadline))
            return result;
    } else if (!protocol::DecodeValueHead(result.head)) {
        return result;
    }
    result.outcome = Outcome::Answered;
    socket.abort();
    return result;
}

std::string AsListed(const std::string& title) {
    return shared::Trim(title.substr(0, TitleBufferChars - 1));
}

std::optional<int32_t> AskValue(WindowHandle window, const protocol::Request& request, int waitMs) {
    std::string folder = EndpointFolder();
    std::string path = folder.empty() ? std::string() : FindEndpoint(folder, window);
    if (path.empty())
        return std::nullopt;
    if (WindowEndpoint* local = WindowEndpoint::FindLocal(window, path)) {
        if (request.kind == protocol::Kind::Foreground) {
            local->BringToFront();
            return 1;
        }
        return local->Dispatch(request.message, request.wparam, request.lparam);
    }
    Exchange exchange = Ask(path, request, waitMs);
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
    protocol::Request request;
    request.kind = protocol::Kind::Title;
    for (const EndpointFile& file : EndpointFiles(folder)) {
        if (WindowEndpoint* local = WindowEndpoint::FindLocal(file.handle, file.path)) {
            windows.push_back({file.handle, AsListed(local->TitleBytes())});
            continue;
        }
        Exchange exchange = Ask(file.path, request, waitMs);
        if (exchange.outcome == Outcome::Dead) {
            RemoveDeadSocket(file.path);
            continue;
        }
        windows.push_back({file.handle, AsListed(exchange.body)});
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

bool SetForegroundWindow(WindowHandle window, int waitMs) {
    protocol::Request request;
    request.kind = protocol::Kind::Foreground;
    return AskValue(window, request, waitMs).has_value();
}

} // namespace platform::windows
