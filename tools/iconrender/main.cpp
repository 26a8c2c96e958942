// Renders the program's icon into PNG files for the desktop's icon theme, at
// build time: iconrender FOLDER NAME SIZE... writes FOLDER/SIZExSIZE/apps/NAME.png
// for each size, so the launcher shows the picture the window draws.
#include "ui/pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: iconrender FOLDER NAME SIZE...\n", stderr);
        return 2;
    }
    // No display is needed, nor used when there is one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QIcon icon = pictures::ApplicationIcon();
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "iconrender: \"%s\" is no size\n", argv[i]);
            return 2;
        }
        // The picture drawn at exactly this size, never another one scaled.
        const QPixmap pixmap = icon.pixmap(QSize(size, size), 1.0);
        if (pixmap.size() != QSize(size, size) ||
            !icon.availableSizes().contains(QSize(size, size))) {
            std::fprintf(stderr, "iconrender: the icon is not drawn at %d pixels\n", size);
            return 1;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(dir) || !pixmap.save(file, "PNG")) {
            std::fprintf(stderr, "iconrender: cannot write %s\n", file.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
