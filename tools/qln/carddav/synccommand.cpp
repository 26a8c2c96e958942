/*
 * Runs the sync command in its two forms: listing the address books found at an address, or
 * syncing a list file with one of them. RunSync checks the arguments before it asks the server
 * anything, then settles on one book, either from the state of the last sync or by discovery, and
 * hands it to Sync. The password source is only a function given to the DavClient, so a run in
 * which the server asks for no password never reads or prompts for one.
 */
#include "carddav/synccommand.h"

#include "carddav/carddavbook.h"
#include "carddav/davclient.h"
#include "carddav/passwords.h"
#include "commands.h"
#include "refusal.h"
#include "synccodec.h"

#include "platform/terminal.h"
#include "shared/codepage.h"
#include "shared/error.h"
#include "sync/listsync.h"
#include "sync/syncstate.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace qln {

namespace {

// fromUserInput completes an address without a scheme to http, so "dav.example.org" becomes an
// http address, which CheckTransport then refuses because the host is not loopback.
QUrl AddressOf(const std::string& text) {
    const QUrl url = QUrl::fromUserInput(QString::fromStdString(text));
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != "http" && url.scheme() != "https"))
        throw Refusal("\"" + text + "\" is not an http:// or https:// address");
    // userInfo covers a name as well as a password, so either one in the address is refused.
    if (!url.userInfo().isEmpty())
        throw Refusal("give the user name with --user, not in the address");
    DavClient::CheckTransport(url);
    return url;
}

// The password, asked for only when the server asks: from the command the
// user named, else from the secret service, else typed at the terminal (and
// then kept in the secret service).
std::function<QString()> PasswordSource(const Invocation& inv, const QString& user,
                                        const QUrl& server) {
    auto command = inv.options.find("--password-command");
    if (command != inv.options.end()) {
        const QString cmd = QString::fromStdString(command->second);
        // The lambdas capture copies, not references to the arguments, because they run later,
        // from inside the client.
        return [cmd] { return PasswordFromCommand(cmd); };
    }
    return [user, server]() -> QString {
        // Only a missing entry, a missing service or a denied access leads on to the prompt;
        // another failure of the secret service throws and ends the run.
        if (std::optional<QString> kept = ReadKeptPassword(user, server))
            return *kept;
        const std::optional<std::string> typed = platform::ReadHiddenLine(
            "Password for " + PasswordKey(user, server).toStdString() + ": ");
        if (!typed)
            throw Refusal("no password is kept for " + PasswordKey(user, server).toStdString() +
                          "; keep one with the tray companion's Sync Settings, type one at a "
                          "terminal, or give --password-command");
        const QString password = QString::fromStdString(*typed);
        try {
            KeepPassword(user, server, password);
        } catch (const shared::Error& e) {
            // Failing to keep the password is only a warning: the typed one still serves this run.
            std::fprintf(stderr, "qln: %s\n", Printable(shared::CodePageToUtf8(e.what())).c_str());
        }
        return password;
    };
}

// Without the option neither side is preferred over the other. The words must match exactly, so
// "Here" is refused.
listsync::Prefer PreferOf(const Invocation& inv) {
    auto prefer = inv.options.find("--prefer");
    if (prefer == inv.options.end())
        return listsync::Prefer::Both;
    if (prefer->second == "here")
        return listsync::Prefer::Here;
    if (prefer->second == "server")
        return listsync::Prefer::Server;
    throw Refusal("--prefer takes here or server, not \"" + prefer->second + "\"");
}

std::string BookLine(const FoundBook& b) {
    return Printable(b.url.toString().toStdString()) +
           (b.name.isEmpty() ? "" : "  " + Printable(b.name.toStdString()));
}

int Sync(const Invocation& inv, const std::string& file, DavClient& client,
         const FoundBook& found) {
    CardDavBook book(client, found);
    ImportExportCodec codec;
    listsync::SyncOptions options;
    options.prefer = PreferOf(inv);
    if (inv.options.count("--progress"))
        options.progress = [](const std::string& text) {
            // Progress goes to stderr, apart from the notes and counts on stdout, and is flushed
            // so that a program reading it sees each line at once.
            std::fprintf(stderr, "progress: %s\n", text.c_str());
            std::fflush(stderr);
        };
    const listsync::SyncReport report = listsync::SyncList(file, book, codec, options);
    // Only changes to the local list count: 0 added, 2 changed and 1 removed make 3 and mark it,
    // while a sync that changed just the server does not.
    if (report.addedHere + report.changedHere + report.removedHere > 0)
        MarkChanged();
    for (const std::string& note : report.notes)
        WriteOut(Printable(note) + "\n");
    WriteOut(listsync::CountsLine(report) + "\n");
    return 0;
}

} // namespace

int RunSync(const Invocation& inv) {
    const bool listing = inv.options.count("--list") > 0;
    if (listing != (inv.args.size() == 1))
        throw Refusal(listing ? "sync --list takes the address alone"
                              : "wrong number of arguments for sync; expected FILE URL");
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, hence
    // static storage.
    static int argc = 1;
    static char name[] = "qln";
    static char* argv[] = {name, nullptr};
    // Declared before the client so that it is destroyed after it; Qt's event loops need an
    // application object. One that already exists is used and left alone.
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);

    const QUrl url = AddressOf(inv.args.back());
    auto user = inv.options.find("--user");
    const QString userName =
        user == inv.options.end() ? QString() : QString::fromStdString(user->second);
    std::string file;
    if (!listing) {
        file = ToBytes(inv.args[0], "the file name");
        CountListings(file);
    }
    PreferOf(inv); // refused before anything is asked of the server
    DavClient client(url, userName, PasswordSource(inv, userName, url));
    // The address book of the last sync, which took its token: no need to
    // ask the server what it is.
    if (!listing) {
        const listsync::StateHead last = listsync::StateReader(listsync::StatePathOf(file)).Head();
        // Both conditions are needed: an empty token means there is no earlier sync to go on from,
        // and a state recorded for another collection says nothing about this address. In either
        // case discovery below decides.
        if (!last.token.empty() && last.collection == CollectionAddress(url)) {
            const FoundBook known = {url, QString(), true, last.cards == "4.0"};
            return Sync(inv, file, client, known);
        }
    }
    const std::vector<FoundBook> books = FindAddressBooks(client, url);
    if (listing) {
        // No books found prints nothing and still returns 0; only a sync needs exactly one.
        for (const FoundBook& b : books)
            WriteOut(BookLine(b) + "\n");
        return 0;
    }
    if (books.empty())
        throw Refusal(url.toString().toStdString() + " holds no address book");
    if (books.size() > 1) {
        std::string names;
        for (const FoundBook& b : books)
            names += (names.empty() ? "" : ", ") + BookLine(b);
        // A sync does not choose among several books. It names them in the refusal, so that the
        // user can repeat the command with one of their addresses.
        throw Refusal(url.toString().toStdString() + " holds " + std::to_string(books.size()) +
                      " address books; give the address of one: " + names);
    }
    return Sync(inv, file, client, books.front());
}

} // namespace qln
