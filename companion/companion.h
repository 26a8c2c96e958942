// The tray companion: an icon in the system tray with a menu to open the
// phone book, sync the lists with their address books (now, or set up how),
// or end the companion, and where the desktop has no tray a small window
// with the same commands. Its top-level window carries the
// companion's title and answers the program's query and end messages
// through its endpoint, as every window other programs look for.
#pragma once

#include "platform/desktop.h"
#include "platform/windows/windowendpoint.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

class QMenu;
class SyncRunner;
class QSystemTrayIcon;
class QTimer;
class QWidget;

class Companion : public QObject {
    Q_OBJECT
public:
    using TrayAvailable = std::function<bool()>;
    // How often the companion looks again for a tray that was not there: one
    // started at login may come before the desktop's panel.
    static constexpr int TrayLookMs = 1000;

    // appDir: the companion's own folder, ending in "/", where the program
    // is. end: what ends the companion (the application's quit).
    // trayAvailable: whether the desktop shows a tray now (by default, as the
    // toolkit finds it).
    Companion(platform::Desktop& desktop, std::string appDir, std::function<void()> end,
              TrayAvailable trayAvailable = {}, QObject* parent = nullptr);
    ~Companion() override;

    // Shows the tray icon, or the window where there is no tray until one
    // comes; neither takes the focus.
    void Show();

    // Starts the program from the companion's folder; a running copy of it
    // comes to the front through its single-instance path.
    void OpenPhoneBook();

    // The syncs of the lists with their address books: the settings beside
    // the catalogue in dataDir (ending in "/"), run by the qln beside the
    // companion. Until it is called, Sync Now and Sync Settings do nothing.
    void EnableSync(const std::string& dataDir);
    void SyncNow();
    void OpenSyncSettings();
    SyncRunner* Syncs() const { return syncs_; }

    QWidget* Window() const { return window_; }
    QSystemTrayIcon* TrayIcon() const { return tray_; }
    QMenu* Menu() const { return menu_; }
    const platform::windows::WindowEndpoint& Endpoint() const { return *endpoint_; }

private:
    int32_t Handle(uint32_t msg);

    platform::Desktop& desktop_;
    std::string appDir_;
    std::function<void()> end_;
    TrayAvailable trayAvailable_;
    QTimer* lookForTray_ = nullptr;
    QWidget* window_ = nullptr;
    QMenu* menu_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    platform::windows::WindowEndpoint* endpoint_ = nullptr;
    std::string dataDir_;
    SyncRunner* syncs_ = nullptr;
};
