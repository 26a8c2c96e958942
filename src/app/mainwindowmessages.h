// The main window's answers to the messages other programs send it:
// UM_RESTORE, UM_GETAPPHANDLE, UM_TERMINATE, UM_OPENLIST with the path of a
// list file, and the request to come to the foreground. It owns the main window's endpoint, so a
// second copy of the program can find the window by its title.
#pragma once

#include "platform/windows/windowendpoint.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

class MainWindowMessages : public QObject {
    Q_OBJECT
public:
    // Registers the endpoint of mainWindow at once; it lives as long as the
    // window (its parent).
    explicit MainWindowMessages(QWidget* mainWindow);

    const platform::windows::WindowEndpoint& Endpoint() const { return *endpoint_; }

    // Takes the path of each list file that UM_OPENLIST brings (in the code
    // page); it must not open the file before the message is answered.
    void OnListFile(std::function<void(const std::string& path)> take) {
        takeListFile_ = std::move(take);
    }

    // True once UM_TERMINATE asked the program to end. A request that comes
    // before the message loop runs (while a message of the start-up sequence
    // waits for its OK) reaches no loop, so the program ends instead of
    // entering it.
    bool TerminationRequested() const { return terminating_; }

private:
    int32_t Handle(uint32_t msg, int64_t wparam, int64_t lparam);
    void BringToFront();
    void RestoreWindows();
    // The window the user is working in: the one a second start brings up.
    QWidget* WorkingWindow() const;

    QPointer<QWidget> window_;
    platform::windows::WindowEndpoint* endpoint_ = nullptr;
    bool terminating_ = false; // UM_TERMINATE has come
    std::function<void(const std::string&)> takeListFile_;
};
