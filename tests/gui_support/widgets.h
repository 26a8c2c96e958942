// Finding a window's controls by the names of the layout tables, as their
// objectNames carry them.
#pragma once

#include <QObject>
#include <QString>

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

} // namespace testsupport
