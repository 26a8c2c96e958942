/*
 * Turns a drop of local files on the main window into an import to the open list. ListDrop filters
 * the drag events of the window and its drop-taking controls, and queues ImportDroppedFiles once
 * the drop is over. That method works in two passes: it reads and counts the files first, asks the
 * user, then merges them one by one. CanImportDrop is asked during the drag and again when the
 * queued call runs, because the window may have become busy in between.
 */
#include "app/listdrop.h"

#include "app/phonebookwindow.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "qln/importrows.h"
#include "qln/refusal.h"
#include "shared/codepage.h"
#include "ui/busyscope.h"
#include "ui/confirmdialog.h"
#include "ui/toolkit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <vector>

namespace {

constexpr const char* ImportingBusy = "Importing Listings...";

// The local files a drag carries; none when it carries anything else too.
QStringList DroppedFiles(const QMimeData* data) {
    // One entry that is not a local file voids the whole drag: two files and a web address give an
    // empty list, not two files. Callers read an empty list as a drag that is not theirs.
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        files << url.toLocalFile();
    }
    return files;
}

} // namespace

// Controls are looked up once, here. One that is created later, or that starts accepting drops
// later, gets no filter, so the window must be fully built before this runs.
ListDrop::ListDrop(PhoneBookWindow& window) : QObject(&window), window_(window) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
    for (QWidget* child : window.findChildren<QWidget*>())
        if (child->acceptDrops())
            child->installEventFilter(this);
}

// True keeps the event from the watched control, false lets it through. A drag of files is
// therefore answered here even when it is refused; otherwise a text control could take the file
// names as text.
bool ListDrop::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // A move event is cast here for both cases, which works because QDragEnterEvent derives
        // from QDragMoveEvent.
        if (DroppedFiles(drag->mimeData()).isEmpty())
            return false; // a text for the name edit goes on to it
        if (window_.CanImportDrop())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The names are copied out now and captured by value, since the event and its mime data
        // are gone by the time the queued call runs.
        const QStringList files = DroppedFiles(drop->mimeData());
        if (files.isEmpty())
            return false;
        drop->acceptProposedAction();
        // Not inside the drop: the source waits for its end.
        QMetaObject::invokeMethod(
            &window_, [window = &window_, files] { window->ImportDroppedFiles(files); },
            Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

bool PhoneBookWindow::CanImportDrop() const {
    // A list is open (the listing commands are there) and no command is at
    // work.
    return addbtn->isEnabled() && isVisible() && !ui::InputGuard::IsBusy(this);
}

void PhoneBookWindow::ImportDroppedFiles(const QStringList& files) {
    // The first pass fills rows with one entry per file, in drop order. Any return before the
    // merge loop leaves the list file untouched.
    ui::Guarded(desktop_, [&] {
        if (!CanImportDrop())
            return;
        // Every file is read and checked before anything is written: a
        // refusal leaves the list as it was.
        std::vector<qln::NewRows> rows;
        std::size_t count = 0;
        for (const QString& file : files) {
            // The file functions take the path as code page bytes, so a name that the code page
            // cannot hold ends the import of all the files.
            const std::optional<std::string> path = ui::ToBytesChecked(file);
            if (!path) {
                desktop_.ShowMessage(
                    shared::CannotHold("The name of the file \"" + ui::ForMessage(file) + "\""));
                return;
            }
            try {
                const platform::FileType type = platform::WhatIsAt(*path);
                // These refusals are thrown to reach the handler below, which reports them like
                // those of ReadImportRows. Their text is UTF-8, hence ShowUtf8Message there.
                if (type == platform::FileType::Nothing)
                    throw qln::Refusal(file.toStdString() + ": there is no such file");
                if (type != platform::FileType::File)
                    throw qln::Refusal(file.toStdString() + ": it is " + platform::Describe(type) +
                                       ", not a file of cards or rows");
                rows.push_back(qln::ReadImportRows(*path, qln::NameCase::Capitals));
            } catch (const qln::Refusal& e) {
                desktop_.ShowUtf8Message(std::string("Cannot import: ") + e.what());
                return;
            }
            count += rows.back().Size();
        }
        const std::string list = ui::ToBytes(currentlist->text());
        // Counts the listings of all files together: an empty file beside one with three rows
        // still leads to the question, for 3 listings.
        if (count == 0) {
            desktop_.ShowMessage("There are no listings to add to " + list + ".");
            return;
        }
        if (!dialogs_.confirm->Ask("Add " + std::to_string(count) +
                                   (count == 1 ? " listing" : " listings") + " to " + list + "?"))
            return;
        std::size_t merged = 0;
        {
            // The inner block ends the busy panel before FollowListFile is called, as that method
            // returns at once while the window is busy.
            ui::BusyScope busy(busypanel, QString::fromLatin1(ImportingBusy));
            try {
                for (qln::NewRows& r : rows) {
                    qln::MergeRows(session_.ListFile(), r);
                    // Raised after a merge has returned, so it counts finished files. If the
                    // second of three files fails, merged is 1: the first stays in the list, the
                    // third is not tried, and the message says that earlier files were added.
                    ++merged;
                }
            } catch (const qln::Refusal& e) {
                // Takes the panel down before the message, which would otherwise appear while the
                // window still says it is importing.
                busy.End();
                desktop_.ShowUtf8Message(std::string("Cannot import: ") + e.what() +
                                         (merged ? " (the files before it were added)" : ""));
            } catch (const std::exception& e) {
                busy.End();
                desktop_.ShowMessage(std::string("Error importing listings!\n\n") + e.what() +
                                     (merged ? " (the files before it were added)" : ""));
            }
        }
        // The window shows the list as it now is, its listing kept.
        FollowListFile();
    });
}
