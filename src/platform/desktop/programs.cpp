// The shell folders of the desktop and the programs it starts.
#include "platform/desktop/realdesktop.h"

#include "shared/cp1252.h"

#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

QString Text(const std::string& bytes) {
    return QString::fromStdString(shared::Cp1252ToUtf8(bytes));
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
    return shared::Utf8ToCp1252(folder.toStdString()).value_or(std::string());
}

bool RealDesktop::StartProgram(const std::string& path, const std::string& workingDir) {
    return QProcess::startDetached(Text(path), QStringList(), Text(workingDir));
}

} // namespace platform
