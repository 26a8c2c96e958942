#include "app/mainwindowmessages.h"

#include "shared/constants.h"

#include <QApplication>
#include <QWidget>

MainWindowMessages::MainWindowMessages(QWidget* mainWindow)
    : QObject(mainWindow), window_(mainWindow) {
    QPointer<QWidget> window = window_;
    endpoint_ = new platform::windows::WindowEndpoint(
        [window] { return window ? window->windowTitle() : QString(); },
        [this](uint32_t msg, int64_t wparam, int64_t lparam) {
            return Handle(msg, wparam, lparam);
        },
        this);
    connect(endpoint_, &platform::windows::WindowEndpoint::ForegroundRequested, this,
            &MainWindowMessages::BringToFront);
    endpoint_->SetDataHandler([this](uint32_t msg, int64_t, const std::string& data) -> int32_t {
        if (msg != shared::UM_OPENLIST || terminating_ || !window_ || data.empty())
            return 0;
        if (takeListFile_)
            takeListFile_(data);
        return shared::AcknowledgeValue;
    });
}

int32_t MainWindowMessages::Handle(uint32_t msg, int64_t, int64_t) {
    QPointer<QWidget> window = window_;
    if (!window)
        return 0;
    switch (msg) {
    case shared::UM_RESTORE:
        // A program on its way out is no running copy to come back to: a copy
        // that listed the window just before its caption changed starts anew.
        if (terminating_)
            return 0;
        RestoreWindows();
        return shared::AcknowledgeValue;
    case shared::UM_GETAPPHANDLE:
        // The main window is the one that stands for the program on the task
        // bar; the foreground request to it lands in BringToFront.
        return static_cast<int32_t>(endpoint_->Handle());
    case shared::UM_TERMINATE:
        window->setWindowTitle(QString::fromUtf8(shared::TerminatingCaption));
        terminating_ = true;
        QApplication::quit();
        // The end of the program closes the open message boxes and dialogs,
        // also those shown before the message loop runs, which the request
        // to end does not reach.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (!modal->close())
                break;
        }
        QCoreApplication::processEvents();
        if (window)
            window->close();
        return 0;
    default:
        return 0;
    }
}

namespace {

// A window the user can see and work in, or could once restored.
bool IsShownWindow(const QWidget* w) {
    return w->isWindow() && w->isVisible() && w->windowType() != Qt::Popup &&
           w->windowType() != Qt::ToolTip;
}

void Unminimise(QWidget* w) {
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
}

} // namespace

void MainWindowMessages::RestoreWindows() {
    // The program is restored as a whole: the main window, or the windows
    // shown instead of it (Manage Lists and a dialog over it).
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsShownWindow(w))
            Unminimise(w);
}

QWidget* MainWindowMessages::WorkingWindow() const {
    // A modal dialog the user answers first; otherwise the main window, or,
    // while it is hidden, the window shown in its place.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (window_ && window_->isVisible())
        return window_;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsShownWindow(w))
            return w;
    return window_;
}

void MainWindowMessages::BringToFront() {
    QWidget* target = WorkingWindow();
    if (!target)
        return;
    // The owners of a dialog come up with it, below it.
    for (QWidget* owner = target->parentWidget(); owner; owner = owner->parentWidget()) {
        owner = owner->window();
        if (owner->isVisible()) {
            Unminimise(owner);
            owner->raise();
        }
    }
    Unminimise(target);
    target->raise();
    target->activateWindow();
}
