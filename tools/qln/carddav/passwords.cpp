/*
 * Gets, keeps and removes account passwords through QtKeychain jobs, or takes one from the output
 * of a command. The keychain functions build the same key from user and server, run their job to
 * its end in RunJob and then judge its error code. Failures leave through Fail as shared::Error.
 */
#include "passwords.h"

#include "shared/codepage.h"
#include "shared/error.h"

#include <QEventLoop>
#include <QProcess>

#include <qt6keychain/keychain.h>

namespace qln {

namespace {

const QString Service = "Quillon";

// Runs the job to its end.
void RunJob(QKeychain::Job& job) {
    // The jobs live on their callers' stacks, so they must not delete themselves when finished.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

[[noreturn]] void Fail(const QString& text) {
    throw shared::Error(shared::ErrorKind::Io, shared::MessageText(text.toStdString()));
}

} // namespace

QString PasswordKey(const QString& user, const QUrl& server) {
    QString key = user + "@" + server.host().toLower();
    if (server.port() != -1)
        key += ":" + QString::number(server.port());
    return key;
}

std::optional<QString> ReadKeptPassword(const QString& user, const QUrl& server) {
    QKeychain::ReadPasswordJob job(Service);
    job.setKey(PasswordKey(user, server));
    RunJob(job);
    switch (job.error()) {
    case QKeychain::NoError:
        return job.textData();
    // These count as having no password, so that the caller can ask for one in another way.
    case QKeychain::EntryNotFound:
    case QKeychain::NoBackendAvailable:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return std::nullopt;
    default:
        Fail("the secret service could not be read: " + job.errorString());
    }
}

void KeepPassword(const QString& user, const QUrl& server, const QString& password) {
    QKeychain::WritePasswordJob job(Service);
    job.setKey(PasswordKey(user, server));
    job.setTextData(password);
    RunJob(job);
    if (job.error() != QKeychain::NoError)
        Fail("the password could not be kept in the secret service: " + job.errorString());
}

void ForgetPassword(const QString& user, const QUrl& server) {
    QKeychain::DeletePasswordJob job(Service);
    job.setKey(PasswordKey(user, server));
    RunJob(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        Fail("the password could not be removed from the secret service: " + job.errorString());
}

QString PasswordFromCommand(const QString& command) {
    // Splits at spaces and honours double quotes, but expands no variables and knows no pipes, as
    // no shell runs.
    QStringList words = QProcess::splitCommand(command);
    if (words.isEmpty())
        Fail("--password-command names no command");
    const QString program = words.takeFirst();
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // A command that tries to read input gets end of file at once instead of waiting for it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, words);
    if (!process.waitForStarted(30000))
        Fail("the password command \"" + program +
             "\" could not be started: " + process.errorString());
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess is destroyed.
        process.waitForFinished();
        Fail("the password command \"" + program + "\" did not end within two minutes");
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        Fail("the password command \"" + program + "\" failed (exit status " +
             QString::number(process.exitCode()) + ")");
    // Output "secret\r\nuser: ann\n" is cut at the first line feed to "secret\r", then to
    // "secret". An empty first line counts as no password, whatever follows it.
    QByteArray out = process.readAllStandardOutput();
    const int end = out.indexOf('\n');
    if (end >= 0)
        out.truncate(end);
    if (out.endsWith('\r'))
        out.chop(1);
    if (out.isEmpty())
        Fail("the password command \"" + program + "\" printed no password");
    return QString::fromUtf8(out);
}

} // namespace qln
