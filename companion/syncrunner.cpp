/*
 * Runs the list tool as a child process, one list at a time. The minute timer and the user's
 * command both read the settings file afresh, put copies of its entries in queue_ and call Next,
 * which starts a process only when none is held. When that process finishes, Finished tells the
 * outcome and calls Next again, so the queue drains by itself. process_ doubles as the busy flag,
 * and current_ holds the settings of its list.
 */
#include "syncrunner.h"

#include "shared/codepage.h"

#include <QFileInfo>
#include <QTimer>

namespace {

// How often the schedule is looked at.
constexpr int ScheduleMs = 60 * 1000;

} // namespace

SyncRunner::SyncRunner(QString qln, std::string settingsPath, QObject* parent)
    : QObject(parent), qln_(std::move(qln)), settingsPath_(std::move(settingsPath)) {
    schedule_ = new QTimer(this);
    schedule_->setInterval(ScheduleMs);
    connect(schedule_, &QTimer::timeout, this, &SyncRunner::SyncDue);
    schedule_->start();
}

// Disconnects first: the finished signal of the killed process would otherwise call Finished,
// which starts the next list while this object is being destroyed.
SyncRunner::~SyncRunner() {
    if (process_) {
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(5000);
    }
}

QString SyncRunner::Shown(const std::string& list) {
    return QFileInfo(QString::fromStdString(shared::CodePageToUtf8(list))).completeBaseName();
}

void SyncRunner::Queue(const listsync::ListSyncSettings& s) {
    // current_ keeps its list after the run, so it counts only while process_ is set.
    if (process_ && current_.list == s.list)
        return;
    for (const auto& q : queue_)
        if (q.list == s.list)
            return;
    queue_.push_back(s);
}

void SyncRunner::SyncNow() {
    std::vector<listsync::ListSyncSettings> settings;
    try {
        settings = listsync::ReadSyncSettings(settingsPath_);
    } catch (const std::exception& e) {
        if (problem)
            problem("Sync", QString::fromStdString(shared::CodePageToUtf8(e.what())));
        return;
    }
    if (settings.empty() && status)
        status("No list is set up to sync: see Sync Settings");
    for (const auto& s : settings)
        if (!s.url.empty())
            Queue(s);
    Next();
}

void SyncRunner::SyncDue() {
    std::vector<listsync::ListSyncSettings> settings;
    try {
        settings = listsync::ReadSyncSettings(settingsPath_);
    } catch (const std::exception&) {
        return; // said when the user asks
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const auto& s : settings) {
        if (s.url.empty() || s.minutes <= 0)
            continue;
        auto last = last_.find(s.list);
        // A list not run since this object was made is due at the first tick. Otherwise the time
        // counts from the start of its last run: 15 minutes ask for 900 seconds.
        if (last == last_.end() || last->second.secsTo(now) >= s.minutes * 60)
            Queue(s);
    }
    Next();
}

void SyncRunner::Next() {
    if (process_ || queue_.empty())
        return;
    current_ = queue_.front();
    queue_.pop_front();
    // Set at the start and for every run, so a failed sync waits its whole interval again and Sync
    // Now puts off the scheduled one.
    last_[current_.list] = QDateTime::currentDateTimeUtc();
    QStringList args = {"sync", QString::fromStdString(shared::CodePageToUtf8(current_.list)),
                        QString::fromStdString(current_.url), "--progress"};
    if (!current_.user.empty())
        args << "--user" << QString::fromStdString(current_.user);
    process_ = std::make_unique<QProcess>();
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setReadChannel(QProcess::StandardError);
    connect(process_.get(), &QProcess::readyReadStandardError, this, [this] {
        process_->setReadChannel(QProcess::StandardError);
        // Takes whole lines only; the beginning of a line stays buffered until the rest comes.
        while (process_->canReadLine()) {
            const QString line = QString::fromUtf8(process_->readLine()).trimmed();
            if (line.startsWith("progress: ") && status)
                status("Syncing " + Shown(current_.list) + ": " + line.mid(10));
            else if (!line.isEmpty())
                stderrText_ += line + "\n";
        }
    });
    connect(process_.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &SyncRunner::Finished);
    if (status)
        status("Syncing " + Shown(current_.list));
    process_->start(qln_, args);
}

void SyncRunner::Finished(int exitCode, QProcess::ExitStatus exitStatus) {
    // Empties process_ at once, so that Next at the end can start another run.
    std::unique_ptr<QProcess> done = std::move(process_);
    done->setReadChannel(QProcess::StandardError);
    while (done->canReadLine()) {
        const QString line = QString::fromUtf8(done->readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith("progress: "))
            stderrText_ += line + "\n";
    }
    // Of three lines, the last goes to status as the counts and the first two to problem.
    const QStringList out =
        QString::fromUtf8(done->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QString name = Shown(current_.list);
    const QString time = QDateTime::currentDateTime().toString("HH:mm");
    if (exitStatus != QProcess::NormalExit || exitCode != 0) {
        QString why = stderrText_.trimmed();
        if (why.startsWith("qln: "))
            why = why.mid(5);
        if (why.isEmpty())
            why = done->errorString();
        if (status)
            status(name + " could not be synced (" + time + "): " + why);
        if (problem)
            problem(name + " could not be synced", why);
    } else {
        const QString counts = out.isEmpty() ? QString() : out.last();
        if (status)
            status(name + " synced at " + time + ": " + counts);
        if (out.size() > 1 && problem)
            problem("Sync of " + name, QStringList(out.mid(0, out.size() - 1)).join('\n'));
    }
    stderrText_.clear();
    // This runs inside a signal of the process, so deleting it here would destroy the sender while
    // it emits; release keeps the unique_ptr from doing that.
    done->deleteLater();
    done.release();
    Next();
}
