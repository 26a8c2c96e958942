// VivazidAverera.exe, the tray companion of the phone book. It reads no
// arguments; it ends on its Exit command or when the program asks it to, and
// at once when another companion runs.
#include "companion.h"

#include "platform/desktop/realdesktop.h"
#include "prefs/appfolders.h"
#include "prefs/traycompanion.h"
#include "shared/codepage.h"
#include "shared/constants.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    shared::UseSystemCodePage();
    QApplication::setApplicationName(QString::fromUtf8(shared::ApplicationTitle));
    // The tray icon is no window: the companion runs on without one.
    QApplication::setQuitOnLastWindowClosed(false);
    // Its folder is the program's; one the code page cannot hold starts nothing.
    std::string appDir =
        shared::Utf8ToCodePage((QCoreApplication::applicationDirPath() + "/").toStdString())
            .value_or(std::string());
    platform::RealDesktop desktop;
    // One companion at a time: a second finds the first and ends.
    if (prefs::FindTrayCompanion(desktop))
        return 0;
    Companion companion(desktop, appDir, [] { QCoreApplication::quit(); });
    if (!appDir.empty())
        companion.EnableSync(ChooseAppFolders(desktop, appDir).data);
    companion.Show();
    return app.exec();
}
