// quillon_iconfile PATH: writes the program's icon as a PNG file, which the
// build puts beside the programs, where the desktop entries of the shortcuts
// name it.
#include "ui/pictures.h"

#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillon_iconfile PATH\n");
        return 2;
    }
    // Drawing needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!pictures::ApplicationIcon().pixmap(48, 48).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "quillon_iconfile: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
