// The password of an address book account: from the desktop's secret
// service through QtKeychain, kept under the account's user name and server,
// or printed by a command the user names (run without a shell). A password
// is never put on a command line, in a file or in a message.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace qln {

// The secret service's name for an account: "USER@HOST[:PORT]".
QString PasswordKey(const QString& user, const QUrl& server);

// The password kept for the account; none when there is none, or no secret
// service to ask. Throws shared::Error when the secret service fails
// otherwise.
std::optional<QString> ReadKeptPassword(const QString& user, const QUrl& server);
// Keeps the password for the account; throws shared::Error when it cannot.
void KeepPassword(const QString& user, const QUrl& server, const QString& password);
// Forgets it (nothing when none was kept).
void ForgetPassword(const QString& user, const QUrl& server);

// The first line that the command prints; throws shared::Error when it
// cannot be started, fails or prints nothing.
QString PasswordFromCommand(const QString& command);

} // namespace qln
