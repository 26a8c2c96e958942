// Every window as the user sees it: each caption, check box, radio button and
// button shows its whole text inside its parent, with the fonts of this
// desktop.
#include "app/program.h"
#include "catalogue/cataloguefile.h"
#include "support/listimage.h"
#include "support/recordingdesktop.h"
#include "support/tempdir.h"
#include "ui/toolkit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The name of a widget for a failure: its own, or its class and text.
std::string Describe(const QWidget* w, const QString& text) {
    return (w->window()->windowTitle() + QStringLiteral(": ") +
            (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                       : w->objectName()) +
            QStringLiteral(" \"") + text + QStringLiteral("\""))
        .toStdString();
}

void ExpectWholeTexts(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Word-wrapped labels and those the program fills at run time
            // (the card) break their texts over lines.
            if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty())
                continue;
            text = button->text();
        } else {
            continue;
        }
        if (w->window() != window)
            continue;
        // A push or tool button shows its caption in its middle with the
        // margins of its bevel; labels and check boxes ask for their room.
        int needed = w->sizeHint().width();
        if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) {
            QString caption = text;
            caption.remove(QLatin1Char('&'));
            needed = w->fontMetrics().horizontalAdvance(caption) + 4;
        }
        EXPECT_LE(needed, w->width()) << Describe(w, text);
        if (QWidget* parent = w->parentWidget()) {
            EXPECT_TRUE(parent->rect().contains(w->geometry())) << Describe(w, text);
        }
    }
}

// With the desktop's font as it is, and with a large one (a desktop set up
// for reading at a distance): every form has the designed font of its own.
TEST(Layout, EveryWindowShowsItsTextsWhole) {
    QApplication::setQuitOnLastWindowClosed(false);
    const QFont desktopFont = QApplication::font();
    QFont large = desktopFont;
    large.setPixelSize(22);
    for (const QFont& font : {desktopFont, large}) {
        SCOPED_TRACE("desktop font of " + std::to_string(QFontInfo(font).pixelSize()) + " px");
        QApplication::setFont(font);
        testsupport::TempDir dir;
        testsupport::RecordingDesktop desktop;
        testsupport::WriteBytes(dir.File("home.qln"), testsupport::ListImage({"ADAMS"}));
        catalogue::WriteCatalogue(catalogue::CataloguePath(dir.Path()),
                                  {{"Home", dir.File("home.qln")}});
        std::unique_ptr<PhoneBookWindow> main = CreateProgramWindows(desktop, dir.Path());
        ExpectWholeTexts(main.get());
        for (QDialog* dialog : main->findChildren<QDialog*>()) {
            SCOPED_TRACE(dialog->windowTitle().toStdString());
            ExpectWholeTexts(dialog);
        }
    }
    QApplication::setFont(desktopFont);
}

} // namespace
