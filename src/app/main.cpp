// Program entry: no arguments are read.
#include "app/forms.h"
#include "shared/constants.h"

#include <QApplication>

// The single-instance scan. Until it is wired in, every start counts as the
// first copy.
// #include "app/singleinstance.h"
static bool FirstCopyCheck() {
    // WIRE-UP: return !FindRunningCopy();
    return true;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(shared::ApplicationTitle));
    QApplication::setApplicationDisplayName(QString::fromUtf8(shared::ApplicationTitle));
    if (!FirstCopyCheck())
        return 0;
    // The main window comes first; its creation runs the start-up sequence.
    CreateForms();
    int rc = app.exec();
    DestroyForms();
    return rc;
}
