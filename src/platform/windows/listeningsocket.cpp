/*
 * Listens on a local stream socket and passes the descriptor of each accepted connection to a
 * handler. Listen stores the path and Open binds it; a notifier then wakes AcceptAll, which
 * empties the queue of waiting connections. When descriptors or memory run short, accepting pauses
 * for ShortageRestMs; on an unexpected error the socket is closed and bound anew at the stored
 * path. The notifier and the pauses need a running Qt event loop.
 */
#include "platform/windows/listeningsocket.h"

#include "platform/windows/endpointfolder.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::windows {

namespace {

// Connections the system queues before the program accepts them.
constexpr int Backlog = 128;

} // namespace

ListeningSocket::ListeningSocket(ConnectionHandler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

ListeningSocket::~ListeningSocket() {
    Close();
}

bool ListeningSocket::Listen(const std::string& path, std::string* error) {
    // Comes before path_ changes, because Close removes the socket file by the old path.
    Close();
    path_ = path;
    if (Open(error))
        return true;
    path_.clear();
    return false;
}

bool ListeningSocket::Open(std::string* error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero must fit too: where sun_path has 108 bytes, the longest path is 107.
    if (path_.size() >= sizeof address.sun_path) {
        if (error)
            *error = "socket path is too long: " + path_;
        return false;
    }
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = std::string("cannot make a socket: ") + std::strerror(errno);
        return false;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (error)
            *error = "cannot bind \"" + path_ + "\": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // The bind has already created the file, so a failed listen removes it again; a failed bind
    // leaves whatever is at the path alone.
    if (::listen(fd, Backlog) != 0) {
        if (error)
            *error = "cannot listen at \"" + path_ + "\": " + std::strerror(errno);
        ::close(fd);
        ::unlink(path_.c_str());
        return false;
    }
    fd_ = fd;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { AcceptAll(); });
    return true;
}

void ListeningSocket::Close() {
    if (notifier_) {
        notifier_->setEnabled(false);
        delete notifier_;
        notifier_ = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        RemoveDeadSocket(path_);
    }
}

void ListeningSocket::AcceptAll() {
    // If the handler closes this socket, fd_ is -1 and the loop ends here.
    while (fd_ >= 0) {
        int connection = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection >= 0) {
            handler_(connection);
            continue;
        }
        switch (errno) {
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return;
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            continue; // that one connection is lost, the socket is fine
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            RestThenAccept();
            return;
        default:
            Reopen();
            return;
        }
    }
}

void ListeningSocket::RestThenAccept() {
    // The waiting connection would wake the notifier at once again.
    notifier_->setEnabled(false);
    QTimer::singleShot(ShortageRestMs, this, [this] {
        // Close may have run during the pause and deleted the notifier.
        if (!notifier_)
            return;
        notifier_->setEnabled(true);
        AcceptAll();
    });
}

void ListeningSocket::Reopen() {
    // Close keeps path_ but removes the file, so Open can bind the same path again. While that
    // fails, the attempt repeats after each pause.
    Close();
    if (Open(nullptr))
        return;
    QTimer::singleShot(ShortageRestMs, this, [this] {
        if (fd_ < 0 && !path_.empty())
            Reopen();
    });
}

} // namespace platform::windows
