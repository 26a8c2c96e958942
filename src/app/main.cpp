// Program entry: no arguments are read.
#include "app/forms.h"
#include "app/mainwindowmessages.h"
#include "app/singleinstance.h"
#include "shared/constants.h"
#include "ui/toolkit.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(shared::ApplicationTitle));
    QApplication::setApplicationDisplayName(QString::fromUtf8(shared::ApplicationTitle));
    ui::InstallButtonKeys();
    // A running copy was brought to the front: this one ends at once.
    if (FindRunningCopy())
        return 0;
    // The main window comes first; its creation runs the start-up sequence.
    CreateForms();
    // UM_TERMINATE may already have come during the start-up sequence.
    int rc = MainWindowMessages::TerminationRequested() ? 0 : app.exec();
    DestroyForms();
    return rc;
}
