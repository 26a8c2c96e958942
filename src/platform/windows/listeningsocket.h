// The listening local socket of an endpoint: it binds a socket file, hands
// every connection it accepts to its owner, and keeps listening whatever
// happens to the connections.
//
// When the program runs out of descriptors (or the system of memory for
// sockets) the socket stops accepting for a moment and the connections wait
// in the system's queue; any other failure of the socket closes it and
// listens again at the same file. Either way the file stays where other
// programs look for it, so a shortage never hides the window for good.
#pragma once

#include <QObject>

#include <functional>
#include <string>

class QSocketNotifier;

namespace platform::windows {

class ListeningSocket : public QObject {
public:
    // Receives the descriptor of each accepted connection and owns it.
    using ConnectionHandler = std::function<void(int descriptor)>;

    // How long accepting rests after a shortage of descriptors or memory.
    static constexpr int ShortageRestMs = 100;

    ListeningSocket(ConnectionHandler handler, QObject* parent = nullptr);
    // Closes the socket and removes its file.
    ~ListeningSocket() override;

    // Binds a new socket file at path and listens on it; false, with the
    // reason in error, when the file exists or the socket cannot be made.
    bool Listen(const std::string& path, std::string* error);

private:
    bool Open(std::string* error);
    void Close();
    void AcceptAll();
    void RestThenAccept();
    void Reopen();

    ConnectionHandler handler_;
    std::string path_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace platform::windows
