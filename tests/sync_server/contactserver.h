// A contacts server of its own for each test: Radicale (with a user and a
// password) or Xandikos (without), on a free loopback port with a temporary
// storage folder, started again on another port when another process took
// the one it was given. Another device's reads and writes go through
// davtool.py.
#pragma once

#include "support/process.h"
#include "support/tempdir.h"

#include <QProcess>

#include <memory>
#include <string>
#include <vector>

namespace synctest {

enum class ServerKind { Radicale, Xandikos };

struct ServerCard {
    std::string href;
    std::string etag;
    std::string text; // lines ended by LF
};

class ContactServer {
public:
    explicit ContactServer(ServerKind kind);
    ~ContactServer();

    // False when the server's program is not installed or would not start.
    bool Start();
    // Killed at once (SIGKILL), as a crash or a lost machine ends it.
    void Kill();
    bool Running() const;

    ServerKind Kind() const { return kind_; }
    // The server's root, and its one address book.
    std::string Root() const;
    std::string Book() const;
    // Another address book of Radicale's user, made before the server starts
    // (or while it runs); its address is Root() + "alice/NAME/".
    void AddBook(const std::string& name);
    // "" for Xandikos, which asks for none.
    std::string User() const;
    // A file holding the password, and the qln options that give both.
    std::string PasswordFile() const { return dir_.File("password"); }
    std::vector<std::string> Credentials() const;
    std::string PasswordCommand() const;

    // Another device at work, in the address book or in another one.
    std::vector<ServerCard> Cards() const { return CardsOf(Book()); }
    void Put(const std::string& href, const std::string& card) const { PutAt(Book(), href, card); }
    std::vector<ServerCard> CardsOf(const std::string& book) const;
    void PutAt(const std::string& book, const std::string& href, const std::string& card) const;
    void Remove(const std::string& href) const;
    // The number of cards in the address book.
    std::size_t Count() const;

private:
    testsupport::ProcessOutcome Tool(const std::vector<std::string>& args) const;
    bool Launch(int port);

    ServerKind kind_;
    testsupport::TempDir dir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

} // namespace synctest
