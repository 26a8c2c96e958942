// The program under a dark desktop theme: every text it shows reads against
// what is behind it, in the main window (the name list, its selected row, the
// card, the toolbar) and in every dialog. Each text is measured where it is
// drawn: the window is rendered with the text and without it, and the pixels
// that differ are its ink, set against the background drawn there.
#include "app/program.h"
#include "catalogue/cataloguefile.h"
#include "gui_support/widgets.h"
#include "support/listimage.h"
#include "support/recordingdesktop.h"
#include "support/tempdir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

// A dark theme as desktops give one (Fusion's dark scheme): light text on
// dark windows, bases and buttons.
QPalette DarkPalette() {
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), light(220, 220, 220);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text = g == QPalette::Disabled ? QColor(127, 127, 127) : light;
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::AlternateBase, QColor(66, 66, 66));
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Button, window);
        p.setColor(g, QPalette::ButtonText, text);
        p.setColor(g, QPalette::BrightText, Qt::red);
        p.setColor(g, QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(g, QPalette::HighlightedText, QColor(240, 240, 240));
        p.setColor(g, QPalette::Light, QColor(80, 80, 80));
        p.setColor(g, QPalette::Midlight, QColor(66, 66, 66));
        p.setColor(g, QPalette::Mid, QColor(45, 45, 45));
        p.setColor(g, QPalette::Dark, QColor(25, 25, 25));
        p.setColor(g, QPalette::Shadow, Qt::black);
        p.setColor(g, QPalette::ToolTipBase, window);
        p.setColor(g, QPalette::ToolTipText, light);
        p.setColor(g, QPalette::PlaceholderText, QColor(150, 150, 150));
        p.setColor(g, QPalette::Link, QColor(42, 130, 218));
    }
    return p;
}

// WCAG's relative luminance and contrast ratio.
double Luminance(QRgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Contrast(QRgb a, QRgb b) {
    double la = Luminance(a), lb = Luminance(b);
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// The best contrast of a text's ink against what is behind it: the window
// drawn with the text and once the text is gone; 0 when nothing differs.
double InkContrast(QWidget* window, QWidget* where, const std::function<void()>& takeAway,
                   const std::function<void()>& putBack) {
    const QImage with = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    takeAway();
    const QImage without = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    putBack();
    const QRect area(where->mapTo(window, QPoint(0, 0)), where->size());
    const qreal scale = with.devicePixelRatio();
    double best = 0;
    for (int y = static_cast<int>(area.top() * scale); y < (area.bottom() + 1) * scale; ++y)
        for (int x = static_cast<int>(area.left() * scale); x < (area.right() + 1) * scale; ++x)
            if (with.valid(x, y) && with.pixel(x, y) != without.pixel(x, y))
                best = std::max(best, Contrast(with.pixel(x, y), without.pixel(x, y)));
    return best;
}

std::string Named(QWidget* w) {
    return (w->window()->windowTitle() + QStringLiteral(": ") +
            (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                       : w->objectName()))
        .toStdString();
}

// WCAG's least contrast for large text and the parts of controls: the
// card's name is specified red on its paper (3.8 to 1).
constexpr double Readable = 3.0;
const QString Sample = QStringLiteral("SMITH, Wy");

// Every text of the window, and a sample text in each edit, list and tree.
void ExpectEveryTextReadable(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        double contrast = -1;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = label->text();
            if (text.isEmpty() || !label->pixmap().isNull())
                continue;
            contrast = InkContrast(
                window, w, [&] { label->setText(QString()); }, [&] { label->setText(text); });
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            const QString text = button->text();
            if (text.isEmpty())
                continue;
            contrast = InkContrast(
                window, w, [&] { button->setText(QString()); }, [&] { button->setText(text); });
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const QString text = edit->text();
            edit->setText(Sample);
            contrast = InkContrast(
                window, w, [&] { edit->setText(QString()); }, [&] { edit->setText(text); });
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            const QString text = memo->toPlainText();
            memo->setPlainText(Sample);
            contrast = InkContrast(
                window, w, [&] { memo->setPlainText(QString()); },
                [&] { memo->setPlainText(text); });
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            // Each row as it stands, selected or not; a sample row in an
            // empty list.
            std::unique_ptr<QListWidgetItem> sample;
            if (list->count() == 0)
                sample = std::make_unique<QListWidgetItem>(Sample, list);
            for (int row = 0; row < std::min(list->count(), 3); ++row) {
                QListWidgetItem* item = list->item(row);
                const QString text = item->text();
                const double c = InkContrast(
                    window, list->viewport(), [&] { item->setText(QString()); },
                    [&] { item->setText(text); });
                EXPECT_GE(c, Readable) << Named(w) << " row " << row << " \"" << text.toStdString()
                                       << "\"" << (item->isSelected() ? " (selected)" : "");
            }
            continue;
        } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            auto* item = new QTreeWidgetItem(tree, QStringList{Sample});
            contrast = InkContrast(
                window, tree->viewport(), [&] { item->setText(0, QString()); },
                [&] { item->setText(0, Sample); });
            delete item;
        } else {
            continue;
        }
        EXPECT_GE(contrast, Readable) << Named(w);
    }
}

class DarkThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        before_ = QApplication::palette();
        QApplication::setPalette(DarkPalette());
        testsupport::WriteBytes(dir_.File("home.qln"),
                                testsupport::ListImage({"ADAMS", "BAKER", "CLARK"}));
        catalogue::WriteCatalogue(catalogue::CataloguePath(dir_.Path()),
                                  {{"Home", dir_.File("home.qln")}});
        windows_ = CreateProgramWindows(desktop_, dir_.Path());
    }
    void TearDown() override {
        windows_.reset();
        QApplication::setPalette(before_);
    }

    testsupport::TempDir dir_;
    testsupport::RecordingDesktop desktop_;
    std::unique_ptr<PhoneBookWindow> windows_;
    QPalette before_;
};

TEST_F(DarkThemeTest, TheMainWindowReadsAsDesigned) {
    ExpectEveryTextReadable(windows_.get());
}

TEST_F(DarkThemeTest, EveryDialogReads) {
    for (QDialog* dialog : windows_->findChildren<QDialog*>()) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        ExpectEveryTextReadable(dialog);
    }
}

} // namespace
