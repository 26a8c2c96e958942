// The main window and the other programs that change its list: it follows
// the list file when they change it, and while a change of its own waits for
// another program's lock it goes on painting and says why it waits.
#include "app/phonebookwindow.h"

#include "platform/desktop.h"
#include "platform/files.h"
#include "shared/constants.h"
#include "ui/toolkit.h"

#include <QFileSystemWatcher>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

namespace {

// Twice a second: within a second of another program's change, also where
// the file system tells of none (a network share).
constexpr int FollowLookMs = 500;

} // namespace

void PhoneBookWindow::WatchListFile() {
    if (!listWatch_) {
        listWatch_ = new QFileSystemWatcher(this);
        auto look = [this] { QTimer::singleShot(0, this, [this] { FollowListFile(); }); };
        connect(listWatch_, &QFileSystemWatcher::fileChanged, this, look);
        connect(listWatch_, &QFileSystemWatcher::directoryChanged, this, look);
        followTimer_ = new QTimer(this);
        followTimer_->setInterval(FollowLookMs);
        connect(followTimer_, &QTimer::timeout, this, [this] { FollowListFile(); });
        followTimer_->start();
    }
    // A change renames a new file over the old one, which ends the watch of
    // the file: it is watched again each time, with its folder.
    QStringList wanted;
    const std::string& path = session_.ListFile();
    if (!path.empty()) {
        wanted << ui::FromBytes(path);
        const std::string folder = platform::FolderOf(path);
        wanted << ui::FromBytes(folder.empty() ? std::string(".") : folder);
    }
    QStringList watched = listWatch_->files() + listWatch_->directories();
    for (const QString& p : watched)
        if (!wanted.contains(p))
            listWatch_->removePath(p);
    for (const QString& p : wanted)
        if (!watched.contains(p))
            listWatch_->addPath(p);
}

void PhoneBookWindow::FollowListFile() {
    // A command at work changes the list itself and brings the window in
    // line when it ends; a hidden window is shown anew by the start-up.
    if (!isVisible() || ui::InputGuard::IsBusy(this))
        return;
    try {
        const int32_t before = session_.State.ListingCount;
        if (!session_.FollowFile(ListVisibleRows()))
            return;
        WatchListFile();
        if (session_.State.ListingCount != before)
            SetCountHint();
        RefillNameWindow();
        ShowCard(session_.State.CurrentIndex);
    } catch (const std::exception&) {
        // The file changed again while it was read: the next look reads it
        // again. Nothing is said.
        session_.LookAgain();
    }
}

void PhoneBookWindow::StillWaiting() {
    if (!lockWait_ && !busyTextBefore_) {
        const QString waiting = QString::fromLatin1(shared::msg::WaitingForList);
        if (ui::InputGuard::IsBusy(this)) {
            busyTextBefore_ = busymessage->text();
            busymessage->setText(waiting);
        } else {
            lockWait_.emplace(busypanel, waiting);
        }
    }
    ui::RunPendingMessages();
}

void PhoneBookWindow::DoneWaiting() {
    if (busyTextBefore_) {
        busymessage->setText(*busyTextBefore_);
        busyTextBefore_.reset();
    }
    lockWait_.reset();
}

void PhoneBookWindow::ShowFailure(const char* message, const std::exception& reason) {
    desktop_.ShowMessage(std::string(message) + "\n\n" + reason.what());
}
