// A top-level window that other programs can find: its endpoint in the
// user's endpoint folder (see endpointfolder.h).
//
// Other programs list the endpoints with their live titles and send them
// messages (windowlist.h). The endpoint answers a message with what its
// handler returns, a title request with what its title provider gives at that
// moment, a message that carries bytes with what its data handler returns,
// and a foreground request by emitting ForegroundRequested().
//
// A connection carries one request. One that does not send its whole request
// within RequestDeadlineMs is closed, and at most MaxConnections are held at
// once (the oldest that has sent nothing whole makes room for a new one), so
// idle or hostile connections never use up the program's descriptors.
#pragma once

#include "platform/windowinfo.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLocalSocket;

namespace platform::windows {

using TitleProvider = std::function<QString()>;
using MessageHandler = std::function<int32_t(uint32_t msg, int64_t wparam, int64_t lparam)>;
// The handler of the messages that carry bytes (protocol::Kind::Data).
using DataHandler = std::function<int32_t(uint32_t msg, int64_t wparam, const std::string& data)>;

class ListeningSocket;

class WindowEndpoint : public QObject {
    Q_OBJECT
public:
    static constexpr int RequestDeadlineMs = 1000;
    static constexpr std::size_t MaxConnections = 32;

    // Starts listening at once. The title provider is asked each time another
    // program reads the title; the handler answers every message.
    WindowEndpoint(TitleProvider title, MessageHandler handler, QObject* parent = nullptr);
    ~WindowEndpoint() override;

    bool IsListening() const { return handle_ != 0; }
    // Why the endpoint does not listen.
    const QString& ErrorString() const { return error_; }
    WindowHandle Handle() const { return handle_; }
    // The socket file, empty when not listening.
    const std::string& SocketPath() const { return path_; }

    // The title as other programs read it: bytes of the system code page, a
    // character that the code page cannot hold becoming "?".
    std::string TitleBytes() const;
    // Runs the handler; a message to a window of the sending thread comes
    // here directly, as the window system delivers it.
    int32_t Dispatch(uint32_t msg, int64_t wparam, int64_t lparam);
    // The handler of the messages that carry bytes; without one they are
    // answered 0, as a window answers a message it does not handle.
    void SetDataHandler(DataHandler handler) { dataHandler_ = std::move(handler); }
    int32_t DispatchData(uint32_t msg, int64_t wparam, const std::string& data);
    void BringToFront() { emit ForegroundRequested(); }

    // The endpoint of this thread with that handle and socket file, if any.
    static WindowEndpoint* FindLocal(WindowHandle handle, const std::string& socketPath);

signals:
    // Another program asks for this window to be raised and activated.
    void ForegroundRequested();

private:
    bool Listen();
    void Accept(int descriptor);
    bool MakeRoom();
    void Serve(QLocalSocket* socket);
    void Expire(QLocalSocket* socket);
    static bool Served(const QLocalSocket* socket);
    static void Drop(QLocalSocket* socket);

    TitleProvider title_;
    MessageHandler handler_;
    DataHandler dataHandler_;
    ListeningSocket* listener_ = nullptr;
    // The connections accepted and not yet known to be closed, oldest first.
    std::vector<QPointer<QLocalSocket>> held_;
    WindowHandle handle_ = 0;
    std::string path_;
    QString error_;
};

} // namespace platform::windows
