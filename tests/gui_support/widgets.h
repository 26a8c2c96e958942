// Finding a window's controls by the names of the layout tables, as their
// objectNames carry them.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QObject>
#include <QString>
#include <QTest>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace testsupport {

// The control of that name and kind inside the window; a missing one ends
// the test with an error that names it.
template <class Widget> Widget* Child(const QObject* window, const char* name) {
    auto* widget = window->findChild<Widget*>(QString::fromLatin1(name));
    if (!widget)
        throw std::runtime_error(std::string("no control named ") + name);
    return widget;
}

// Types text into w as keys; a letter beyond ASCII comes as the key a
// keyboard layout of its own would send.
inline void TypeKeys(QWidget* w, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// Pastes text into w (an edit or a memo) from the clipboard, then lets the
// messages the paste posted run.
inline void Paste(QWidget* w, const QString& text) {
    QApplication::clipboard()->setText(text);
    QMetaObject::invokeMethod(w, "paste");
    QApplication::processEvents();
}

} // namespace testsupport
