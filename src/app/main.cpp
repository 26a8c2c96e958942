// Program entry: the one argument read is a list file to open.
#include "app/listfileargument.h"
#include "app/program.h"
#include "app/singleinstance.h"
#include "platform/desktop/realdesktop.h"
#include "platform/windows/endpointfolder.h"
#include "prefs/shortcuts.h"
#include "shared/codepage.h"
#include "shared/constants.h"
#include "ui/toolkit.h"

#include <QApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    // Texts and paths are kept in the code page of the user's locale.
    shared::UseSystemCodePage();
    QApplication app(argc, argv);
    // The application title; no display name is set, since the window system
    // would append it to every window's caption.
    QApplication::setApplicationName(QString::fromUtf8(shared::ApplicationTitle));
    // The desktop entry the desktop ties the program's windows to (Wayland
    // task bars find the name and the icon there).
    QGuiApplication::setDesktopFileName(QString::fromLatin1(prefs::ShortcutIconName));
    ui::InstallButtonKeys();
    platform::RealDesktop desktop;
    const ListFileArgument argument = ReadListFileArgument(argc, argv);
    if (argument.tooMany) {
        std::fputs(ListFileUsage, stderr);
        return 2;
    }
    // Without a private folder for the window endpoints no running copy can
    // be found, nor this one by the next copy: rather than run beside
    // another, it says why and ends.
    std::string why;
    if (platform::windows::EndpointFolder(&why).empty()) {
        desktop.ShowMessage(std::string("Cannot tell whether ") + shared::ApplicationTitle +
                            " is running already, so it does not start: " + why);
        return 1;
    }
    if (!argument.refusal.empty())
        desktop.ShowMessage(argument.refusal);
    // A running copy was brought to the front (and handed the file): this one
    // ends at once.
    if (FindRunningCopy(desktop, argument.path))
        return 0;
    // The main window comes first; once every window exists, it runs the
    // start-up sequence.
    std::unique_ptr<PhoneBookWindow> windows = CreateProgramWindows(desktop);
    if (!argument.path.empty())
        windows->OpenListFileWhenFree(argument.path);
    // UM_TERMINATE may already have come during the start-up sequence.
    return windows->TerminationRequested() ? 0 : app.exec();
}
