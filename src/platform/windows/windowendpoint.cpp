#include "platform/windows/windowendpoint.h"

#include "platform/windows/endpointfolder.h"
#include "platform/windows/endpointname.h"
#include "platform/windows/listeningsocket.h"
#include "platform/windows/windowprotocol.h"
#include "shared/codepage.h"

#include <QLocalSocket>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace platform::windows {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<WindowHandle, WindowEndpoint*> endpoints;
};

Registry& Local() {
    static Registry registry;
    return registry;
}

// Longest path a local socket can bind to, terminating zero excluded.
constexpr std::size_t MaxSocketPath = 107;

// A title read in the code page, as the specified platform reads another
// window's title: a character the code page cannot hold reads as "?".
std::string TitleInCodePage(const QString& text) {
    std::string out;
    for (char32_t c : text.toUcs4()) {
        QString one = QString::fromUcs4(&c, 1);
        std::optional<std::string> b = shared::Utf8ToCodePage(one.toStdString());
        out += b ? *b : std::string("?");
    }
    return out;
}

} // namespace

WindowEndpoint::WindowEndpoint(TitleProvider title, MessageHandler handler, QObject* parent)
    : QObject(parent), title_(std::move(title)), handler_(std::move(handler)) {
    Listen();
}

WindowEndpoint::~WindowEndpoint() {
    if (handle_ != 0) {
        std::lock_guard<std::mutex> lock(Local().mutex);
        Local().endpoints.erase(handle_);
    }
    delete listener_; // removes the socket file
}

bool WindowEndpoint::Listen() {
    std::string why;
    std::string folder = EndpointFolder(&why);
    if (folder.empty()) {
        error_ = QString::fromStdString(why);
        return false;
    }
    listener_ = new ListeningSocket([this](int descriptor) { Accept(descriptor); }, this);
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto handle = static_cast<WindowHandle>(QRandomGenerator::global()->bounded(1, 0x7FFFFFFF));
        {
            std::lock_guard<std::mutex> lock(Local().mutex);
            if (Local().endpoints.count(handle))
                continue;
        }
        if (!FindEndpoint(folder, handle).empty())
            continue;
        std::string path = folder + EndpointFileName(NextCreationMark(), handle);
        if (path.size() > MaxSocketPath) {
            error_ = QStringLiteral("endpoint folder path is too long: ") +
                     QString::fromStdString(folder);
            return false;
        }
        if (!listener_->Listen(path, &why)) {
            error_ = QString::fromStdString(why);
            continue;
        }
        handle_ = handle;
        path_ = path;
        error_.clear();
        std::lock_guard<std::mutex> lock(Local().mutex);
        Local().endpoints[handle] = this;
        return true;
    }
    return false;
}

void WindowEndpoint::Accept(int descriptor) {
    if (!PeerIsCurrentUser(descriptor) || !MakeRoom()) {
        ::close(descriptor);
        return;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(descriptor);
        return;
    }
    held_.push_back(socket);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Serve(socket); });
    QTimer::singleShot(RequestDeadlineMs, socket, [this, socket] { Expire(socket); });
}

bool WindowEndpoint::MakeRoom() {
    held_.erase(std::remove_if(held_.begin(), held_.end(),
                               [](const QPointer<QLocalSocket>& s) {
                                   return !s || s->state() == QLocalSocket::UnconnectedState;
                               }),
                held_.end());
    if (held_.size() < MaxConnections)
        return true;
    // The oldest connection without a whole request makes room; when every
    // held one is being answered, the new one is turned away.
    auto oldest = std::find_if(held_.begin(), held_.end(),
                               [](const QPointer<QLocalSocket>& s) { return !Served(s); });
    if (oldest == held_.end())
        return false;
    Drop(*oldest);
    held_.erase(oldest);
    return true;
}

bool WindowEndpoint::Served(const QLocalSocket* socket) {
    return socket->property("served").toBool();
}

void WindowEndpoint::Drop(QLocalSocket* socket) {
    socket->abort();
    socket->deleteLater();
}

void WindowEndpoint::Expire(QLocalSocket* socket) {
    if (Served(socket))
        return;
    // A request that came in just now, behind the deadline, is still served;
    // serving it may end this endpoint and the connection with it.
    QPointer<QLocalSocket> connection(socket);
    socket->waitForReadyRead(0);
    if (connection && !Served(connection))
        Drop(connection);
}

void WindowEndpoint::Serve(QLocalSocket* socket) {
    // One request per connection; whatever follows it is not looked at.
    if (Served(socket)) {
        socket->readAll();
        return;
    }
    if (socket->bytesAvailable() < static_cast<qint64>(protocol::RequestSize))
        return;
    QByteArray raw = socket->peek(protocol::RequestSize);
    std::optional<protocol::Request> request =
        protocol::DecodeRequest(std::string(raw.constData(), static_cast<std::size_t>(raw.size())));
    if (!request) {
        Drop(socket);
        return;
    }
    // A data request is served once its bytes are all in, within the
    // connection's deadline.
    const qint64 whole = static_cast<qint64>(protocol::RequestSize) +
                         (request->kind == protocol::Kind::Data ? request->lparam : 0);
    if (socket->bytesAvailable() < whole)
        return;
    socket->read(protocol::RequestSize);
    if (request->kind == protocol::Kind::Data) {
        const QByteArray data = socket->read(request->lparam);
        request->data.assign(data.constData(), static_cast<std::size_t>(data.size()));
    }
    socket->setProperty("served", true);

    // The handler may let pending events run and so close this window, its
    // endpoint and the connection with it.
    QPointer<QLocalSocket> connection(socket);
    std::string answer;
    switch (request->kind) {
    case protocol::Kind::Message:
        answer = protocol::EncodeValueAnswer(
            Dispatch(request->message, request->wparam, request->lparam));
        break;
    case protocol::Kind::Foreground:
        BringToFront();
        answer = protocol::EncodeValueAnswer(1);
        break;
    case protocol::Kind::Title:
        answer = protocol::EncodeTitleAnswer(TitleBytes());
        break;
    case protocol::Kind::Data:
        answer = protocol::EncodeValueAnswer(
            DispatchData(request->message, request->wparam, request->data));
        break;
    }
    if (!connection)
        return;
    connection->write(answer.data(), static_cast<qint64>(answer.size()));
    connection->flush();
    connection->disconnectFromServer();
}

std::string WindowEndpoint::TitleBytes() const {
    return title_ ? TitleInCodePage(title_()) : std::string();
}

int32_t WindowEndpoint::Dispatch(uint32_t msg, int64_t wparam, int64_t lparam) {
    // A copy: the handler may end the life of this endpoint.
    MessageHandler handler = handler_;
    return handler ? handler(msg, wparam, lparam) : 0;
}

int32_t WindowEndpoint::DispatchData(uint32_t msg, int64_t wparam, const std::string& data) {
    DataHandler handler = dataHandler_;
    return handler ? handler(msg, wparam, data) : 0;
}

WindowEndpoint* WindowEndpoint::FindLocal(WindowHandle handle, const std::string& socketPath) {
    std::lock_guard<std::mutex> lock(Local().mutex);
    auto it = Local().endpoints.find(handle);
    if (it == Local().endpoints.end() || it->second->thread() != QThread::currentThread() ||
        it->second->path_ != socketPath)
        return nullptr;
    return it->second;
}

} // namespace platform::windows
