/*
 * Runs a real CardDAV server as a child process and plays a second client against it. Start picks
 * a port and hands it to Launch, which writes the settings, starts the program and waits until the
 * port answers; a failed attempt is killed and tried again elsewhere. The temporary folder
 * outlives each process, so cards stored before Kill are there after the next Start. Reads and
 * writes on behalf of another device run a Python script that takes the book's address, which
 * depends on the current port.
 */
#include "contactserver.h"

#include "support/wait.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <filesystem>

namespace synctest {

namespace {

const char* const Password = "s3cret-for-a-test";

// Port 0 lets the system choose. The probe closes on return, so another process can grab the port
// before the server binds it; Start allows for that by trying again. A result of 0 means no port
// was found.
int FreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Tells only that something listens on the port, not that it is this object's server.
bool Accepts(int port) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    return s.waitForConnected(200);
}

} // namespace

ContactServer::ContactServer(ServerKind kind) : kind_(kind) {
    testsupport::WriteBytes(PasswordFile(), std::string(Password) + "\n");
}

ContactServer::~ContactServer() {
    Kill();
}

// Holds only until the next Start, which may move the server to another port, so ask again after a
// restart.
std::string ContactServer::Root() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string ContactServer::Book() const {
    return Root() + (kind_ == ServerKind::Radicale ? "alice/book/" : "user/contacts/addressbook/");
}

void ContactServer::AddBook(const std::string& name) {
    const std::string book = dir_.File("storage") + "/collection-root/alice/" + name;
    std::filesystem::create_directories(book);
    testsupport::WriteBytes(book + "/.Radicale.props",
                            "{\"tag\": \"VADDRESSBOOK\", \"D:displayname\": \"" + name + "\"}");
}

std::string ContactServer::User() const {
    return kind_ == ServerKind::Radicale ? "alice" : "";
}

std::string ContactServer::PasswordCommand() const {
    return "cat " + PasswordFile();
}

// Empty when the server has no user, so a caller can append the result to its arguments for either
// kind.
std::vector<std::string> ContactServer::Credentials() const {
    if (User().empty())
        return {};
    return {"--user", User(), "--password-command", PasswordCommand()};
}

// True only when this object's own process is still running once the port answers. The settings
// are written anew each time because they contain the port, while cards already in the storage
// folder are left alone.
bool ContactServer::Launch(int port) {
    const std::string storage = dir_.File("storage");
    QStringList args;
    QString program;
    if (kind_ == ServerKind::Radicale) {
        program = "radicale";
        const std::string book = storage + "/collection-root/alice/book";
        std::filesystem::create_directories(book);
        testsupport::WriteBytes(book + "/.Radicale.props",
                                "{\"tag\": \"VADDRESSBOOK\", \"D:displayname\": \"Book\"}");
        testsupport::WriteBytes(dir_.File("users"), std::string("alice:") + Password + "\n");
        testsupport::WriteBytes(
            dir_.File("config"),
            "[server]\nhosts = 127.0.0.1:" + std::to_string(port) +
                "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + dir_.File("users") +
                "\nhtpasswd_encryption = plain\n[storage]\n"
                "filesystem_folder = " +
                storage +
                "\n[rights]\ntype = owner_only\n"
                "[logging]\nlevel = warning\n");
        args << "--config" << QString::fromStdString(dir_.File("config"));
    } else {
        program = "xandikos";
        args << "-d" << QString::fromStdString(storage) << "--defaults"
             << "-l"
             << "127.0.0.1"
             << "-p" << QString::number(port);
    }
    if (testsupport::FindOnPath(program.toStdString()).empty())
        return false;
    process_ = std::make_unique<QProcess>();
    // What the server says goes to a log beside its storage.
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setStandardOutputFile(QString::fromStdString(dir_.File("server.log")),
                                    QIODevice::Append);
    process_->start(program, args);
    if (!process_->waitForStarted(10000))
        return false;
    // Set before the server is known to work, so Root and Book name this port even if the attempt
    // fails.
    port_ = port;
    // An early exit ends the wait too, so a server that dies at once does not use up the whole
    // timeout.
    if (!testsupport::WaitUntil(
            [&] { return process_->state() != QProcess::Running || Accepts(port); }))
        return false;
    // Another test's server may have taken the port a moment before: this
    // one then fails to bind and ends, while the port accepts all the same.
    process_->waitForFinished(500);
    return process_->state() == QProcess::Running;
}

bool ContactServer::Start() {
    // The port it had, when it is started again; another when it was taken.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // With port_ at 4000, the first attempt uses 4000 again, which keeps addresses already
        // handed out valid; the later ones ask for a free port. On the very first Start port_ is
        // 0, so every attempt asks.
        const int port = port_ && attempt == 0 ? port_ : FreePort();
        if (port && Launch(port))
            return true;
        Kill();
    }
    return false;
}

// Waits for the process to end, so that its port and files are released before a restart. It does
// nothing without a process, and port_ is kept for the next Start.
void ContactServer::Kill() {
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(10000);
    }
    process_.reset();
}

bool ContactServer::Running() const {
    return process_ && process_->state() == QProcess::Running;
}

// The script gets the path of the password file through its environment, not the password as an
// argument. The -I option keeps Python from heeding PYTHON variables and the user's own packages.
testsupport::ProcessOutcome ContactServer::Tool(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"/usr/bin/python3", "-I", DAVTOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = {"DAV_PASSWORD_FILE=" + PasswordFile()};
    env.push_back(User().empty() ? "DAV_USER" : "DAV_USER=" + User());
    return testsupport::RunProgram(argv, env);
}

// Throws when the script fails, so that a failure is not taken for an empty book.
std::vector<ServerCard> ContactServer::CardsOf(const std::string& book) const {
    const testsupport::ProcessOutcome o = Tool({"cards", book});
    std::vector<ServerCard> cards;
    if (o.status != 0)
        throw std::runtime_error("davtool cards: " + o.err);
    std::size_t at = 0;
    while (at < o.out.size()) {
        const std::size_t line = o.out.find('\n', at);
        // Each card is a line with href and ETag, then its text, then a line with a single dot. In
        // /a.vcf "1"\nX\n.\n the head ends at 10 and the dot's line break is found at 12, so the
        // text is the two characters from 11, X and its line end, and the next card would start at
        // 15.
        const std::size_t end = o.out.find("\n.\n", line);
        const std::string head = o.out.substr(at, line - at);
        const std::size_t space = head.find(' ');
        cards.push_back(
            {head.substr(0, space), head.substr(space + 1), o.out.substr(line + 1, end - line)});
        at = end + 3;
    }
    return cards;
}

std::size_t ContactServer::Count() const {
    const testsupport::ProcessOutcome o = Tool({"count", Book()});
    if (o.status != 0)
        throw std::runtime_error("davtool count: " + o.err);
    return std::stoul(o.out);
}

void ContactServer::PutAt(const std::string& book, const std::string& href,
                          const std::string& card) const {
    testsupport::WriteBytes(dir_.File("card.vcf"), card);
    const testsupport::ProcessOutcome o = Tool({"put", book, href, dir_.File("card.vcf")});
    if (o.status != 0)
        throw std::runtime_error("davtool put: " + o.err);
}

void ContactServer::Remove(const std::string& href) const {
    const testsupport::ProcessOutcome o = Tool({"delete", Book(), href});
    if (o.status != 0)
        throw std::runtime_error("davtool delete: " + o.err);
}

} // namespace synctest
