// The shell folders of the desktop and the programs it starts.
#include "platform/desktop/realdesktop.h"

#include "shared/codepage.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <stdexcept>

namespace platform {

namespace {

QString Text(const std::string& bytes) {
    return QString::fromStdString(shared::CodePageToUtf8(bytes));
}

// The file at path, or else the one in its folder whose name differs from
// the asked name only in case, as file names are compared on the specified
// platform; empty when there is none.
QString MatchingFile(const QString& path) {
    QFileInfo asked(path);
    if (asked.isFile())
        return path;
    QDir folder = asked.dir();
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names)
        if (name.compare(asked.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return QString();
}

} // namespace

std::string RealDesktop::ShellFolder(const std::string& name) {
    QString folder;
    // The applications and autostart folders come into being when a program
    // first puts an entry there: their path is given whether or not they
    // are there yet, and whoever puts something there makes them. The data
    // folder is made when it is missing; a desktop folder that is not there
    // is none.
    bool mayBeMissing = false;
    bool makeWhenMissing = false;
    if (name == "Desktop") {
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    } else if (name == "Start Menu") {
        folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        mayBeMissing = true;
    } else if (name == "Local AppData") {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        makeWhenMissing = true;
    } else if (name == "Startup") {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        if (!folder.isEmpty())
            folder += QStringLiteral("/autostart");
        mayBeMissing = true;
    }
    if (folder.isEmpty())
        return std::string();
    if (makeWhenMissing)
        QDir().mkpath(folder);
    if (!mayBeMissing && !QFileInfo(folder).isDir())
        return std::string();
    std::optional<std::string> bytes = shared::Utf8ToCodePage(folder.toStdString());
    if (!bytes)
        throw std::runtime_error(
            shared::CannotHold("The path of the shell folder \"" + name + "\""));
    return *bytes;
}

bool RealDesktop::StartProgram(const std::string& path, const std::string& workingDir) {
    QString program = MatchingFile(Text(path));
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(QStringList());
    process.setWorkingDirectory(Text(workingDir));
    // The program shows without taking the focus: it is handed none of the
    // tokens with which a desktop lets a starting program activate itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    process.setProcessEnvironment(environment);
    return process.startDetached();
}

} // namespace platform
