/*
 * Checks that a window shut off during a long command takes no input, and that it gets everything
 * back afterwards. The InputGuard tests send clicks and keys to a small window, its dialog and its
 * popup, and count what arrives while the guard lives and after it is gone. The BusyScope test
 * follows the panel, its animation, the wait cursor and the guard together, through an early end
 * and through an exception. Cursor and guards act on the whole application, so each test has to
 * leave them as it found them.
 */
#include "ui/busyscope.h"

#include "ui/busyanimation.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A window with a button and a line edit, a dialog of its own and a popup.
struct Window {
    // Declared first, because the widgets below are created as its children; it also deletes them.
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("&Go"), &window);
    QLineEdit* edit = new QLineEdit(&window);
    QDialog* dialog = new QDialog(&window);
    QPushButton* dialogButton = new QPushButton(QStringLiteral("OK"), dialog);
    QMenu* popup = new QMenu(&window);
    QAction* item = popup->addAction(QStringLiteral("Item"));
    int clicks = 0, dialogClicks = 0, items = 0;

    Window() {
        // Moves the edit off the button, as both start in the top left corner.
        edit->move(0, 40);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(dialogButton, &QPushButton::clicked, [this] { ++dialogClicks; });
        QObject::connect(item, &QAction::triggered, [this] { ++items; });
        window.show();
        dialog->show();
    }
};

} // namespace

TEST(InputGuard, TheWindowTakesNoInputWhileOtherWindowsDo) {
    Window w;
    {
        ui::InputGuard guard(&w.window);
        EXPECT_TRUE(ui::InputGuard::IsBusy(&w.window));
        QTest::mouseClick(w.button, Qt::LeftButton);
        QTest::keyClicks(w.edit, QStringLiteral("abc"));
        // The popup is a window of its own on the screen, as the dialog is, but it belongs to the
        // guarded window's input and must be held back with it.
        w.popup->popup(QPoint(0, 0));
        w.popup->setActiveAction(w.item);
        QTest::keyClick(w.popup, Qt::Key_Return);
        w.popup->hide();
        // A dialog over the window (the message of a failed command) works.
        QTest::mouseClick(w.dialogButton, Qt::LeftButton);
        EXPECT_EQ(w.clicks, 0);
        EXPECT_EQ(w.edit->text(), QString());
        EXPECT_EQ(w.items, 0);
        EXPECT_EQ(w.dialogClicks, 1);
    }
    // The same click and keys as before now arrive, so it was the guard that stopped them.
    EXPECT_FALSE(ui::InputGuard::IsBusy(&w.window));
    QTest::mouseClick(w.button, Qt::LeftButton);
    QTest::keyClicks(w.edit, QStringLiteral("abc"));
    EXPECT_EQ(w.clicks, 1);
    EXPECT_EQ(w.edit->text(), QStringLiteral("abc"));
}

TEST(InputGuard, LetsThroughWhatItIsToldTo) {
    Window w;
    // The function is asked about each event's target: true lets the event through, so the edit
    // works while the button stays dead.
    ui::InputGuard guard(&w.window, [&](QObject* target, QEvent*) { return target == w.edit; });
    QTest::keyClicks(w.edit, QStringLiteral("abc"));
    QTest::mouseClick(w.button, Qt::LeftButton);
    EXPECT_EQ(w.edit->text(), QStringLiteral("abc"));
    EXPECT_EQ(w.clicks, 0);
}

TEST(BusyScope, ShowsThePanelAndTheHourglassUntilItEnds) {
    QWidget window;
    auto* panel = new ui::BusyPanel(&window);
    window.show();
    EXPECT_FALSE(panel->isVisible());
    {
        ui::BusyScope busy(panel, QStringLiteral("Adding and Indexing..."));
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->Message()->text(), QStringLiteral("Adding and Indexing..."));
        EXPECT_TRUE(panel->Animation()->Active());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_TRUE(ui::InputGuard::IsBusy(&window));
        // Ends the scope by hand. Its destructor still runs at the closing brace and must not undo
        // anything twice.
        busy.End();
        EXPECT_FALSE(panel->isVisible());
        EXPECT_FALSE(ui::InputGuard::IsBusy(&window));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // An error on the way restores it all as well.
    try {
        ui::BusyScope busy(panel, QStringLiteral("Busy"));
        // Leaves the scope without End(), so the destructor alone has to restore everything.
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->Animation()->Active());
    EXPECT_FALSE(ui::InputGuard::IsBusy(&window));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
