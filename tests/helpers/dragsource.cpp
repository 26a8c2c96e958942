// A window that files are dragged from, as from a file manager, for the tests
// that drop files on the program through the X server: a press of the mouse
// in it starts a drag (XDND) of the files named in QUILLON_DRAG_FILES, one a
// line. It is titled "Drag Source"; each drag's end is printed ("dropped" or
// "refused").
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class Source : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override {
        QList<QUrl> urls;
        for (const QString& file : qEnvironmentVariable("QUILLON_DRAG_FILES")
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            urls << QUrl::fromLocalFile(file);
        auto* data = new QMimeData;
        data->setUrls(urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::printf("%s\n", done == Qt::CopyAction ? "dropped" : "refused");
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Source source;
    source.setWindowTitle(QStringLiteral("Drag Source"));
    source.resize(160, 120);
    source.move(0, 0);
    source.show();
    return app.exec();
}
