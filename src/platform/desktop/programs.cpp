// The shell folders of the desktop and the programs it starts.
#include "platform/desktop/realdesktop.h"

#include "shared/codepage.h"

#include <QProcess>
#include <QStandardPaths>

#include <stdexcept>

namespace platform {

namespace {

QString Text(const std::string& bytes) {
    return QString::fromStdString(shared::CodePageToUtf8(bytes));
}

} // namespace

std::string RealDesktop::ShellFolder(const std::string& name) {
    QString folder;
    if (name == "Desktop")
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    else if (name == "Start Menu")
        folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    else if (name == "Startup")
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 QStringLiteral("/autostart");
    if (folder.isEmpty())
        return std::string();
    std::optional<std::string> bytes = shared::Utf8ToCodePage(folder.toStdString());
    if (!bytes)
        throw std::runtime_error(
            shared::CannotHold("The path of the shell folder \"" + name + "\""));
    return *bytes;
}

bool RealDesktop::StartProgram(const std::string& path, const std::string& workingDir) {
    return QProcess::startDetached(Text(path), QStringList(), Text(workingDir));
}

} // namespace platform
