// The companion's syncs: each list of the sync settings synced by qln sync,
// one after the other, when asked (Sync Now) and on each list's schedule.
// What a run is doing and how the last ended are told through callbacks, for
// the tray icon's tooltip and the desktop's notifications.
#pragma once

#include "sync/syncsettings.h"

#include <QDateTime>
#include <QObject>
#include <QProcess>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QTimer;

class SyncRunner : public QObject {
    Q_OBJECT
public:
    // qln: the list tool beside the companion. settingsPath: Sync.dat.
    SyncRunner(QString qln, std::string settingsPath, QObject* parent = nullptr);
    ~SyncRunner() override;

    // The status to show ("Syncing Home: reading cards 1 to 100 of 120").
    std::function<void(const QString&)> status;
    // A sync that failed, or could not take a card: its title and text.
    std::function<void(const QString&, const QString&)> problem;

    // Every list of the settings, now (a list being synced is not queued
    // twice).
    void SyncNow();
    // The lists whose interval has passed since their last sync.
    void SyncDue();
    bool Busy() const { return process_ != nullptr; }
    // The settings file, read again at each run.
    const std::string& SettingsPath() const { return settingsPath_; }

private:
    void Queue(const listsync::ListSyncSettings& s);
    void Next();
    void Finished(int exitCode, QProcess::ExitStatus status);
    static QString Shown(const std::string& list);

    QString qln_;
    std::string settingsPath_;
    std::deque<listsync::ListSyncSettings> queue_;
    std::unique_ptr<QProcess> process_;
    listsync::ListSyncSettings current_;
    // What the run said on standard error besides its progress.
    QString stderrText_;
    std::map<std::string, QDateTime> last_;
    QTimer* schedule_ = nullptr;
};
