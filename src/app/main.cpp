#include "shared/constants.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8(shared::ApplicationTitle));
    QWidget w;
    w.setWindowTitle(QString::fromUtf8(shared::MainWindowTitle));
    w.setFixedSize(542, 323);
    w.show();
    return app.exec();
}
