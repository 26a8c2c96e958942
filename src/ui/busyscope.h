// A window that a command is working on: it takes no input from the user
// while the command lets pending window messages run, as if the busy panel
// covered it.
#pragma once

#include "ui/toolkit.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QEvent;
class QLabel;
class QObject;
class QWidget;

namespace ui {

class BusyAnimation;

// For a scope, no key, click, wheel, shortcut, context menu or title-bar
// close from the user reaches the window, its children or its popup menus;
// painting, timers and messages from other programs go on. Other windows
// (a message box over it) take input as usual. The widgets lets() names are
// the exceptions (a search's Cancel key, its criteria while it runs).
class InputGuard {
public:
    using Exception = std::function<bool(QObject* target, QEvent* event)>;
    explicit InputGuard(QWidget* window, Exception lets = {});
    ~InputGuard();
    InputGuard(const InputGuard&) = delete;
    InputGuard& operator=(const InputGuard&) = delete;

    // True while a guard covers the window.
    static bool IsBusy(const QWidget* window);

private:
    QWidget* window_;
};

// The busy panel of the main window: a dark blue sunken panel with its
// message across the top and the busy animation below it.
class BusyPanel : public QFrame {
    Q_OBJECT
public:
    explicit BusyPanel(QWidget* parent);
    QLabel* Message() const { return busymessage_; }
    BusyAnimation* Animation() const { return busyanimate_; }

private:
    QLabel* busymessage_;
    BusyAnimation* busyanimate_;
};

// While a command works on the list: the busy panel shows its text over the
// window with its animation running, the cursor is the hourglass and the
// window takes no input (InputGuard). All of it is restored when the scope
// ends, on every path, or earlier by End().
class BusyScope {
public:
    BusyScope(BusyPanel* panel, const QString& text);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // Gives the cursor back, hides the panel and stops the animation.
    void End();

private:
    BusyPanel* panel_;
    std::optional<InputGuard> guard_;
    std::optional<HourglassGuard> hourglass_;
};

} // namespace ui
