/*
 * Holds a requested list file until the main window can take it, then opens it. Request stores the
 * path and starts a timer; TryNow runs from the event loop until WindowFree agrees, and hands the
 * path to OpenListFile. That method selects the catalogue entry for the file or, when there is
 * none, offers to add one through the install dialog. An empty path_ means that nothing is
 * waiting.
 */
#include "app/listfileopening.h"

#include "app/phonebookwindow.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/forms/installlistdialog.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "ui/busyscope.h"
#include "ui/toolkit.h"

#include <QApplication>
#include <QTimer>

namespace {

// How often a waiting file looks whether the window has become free.
constexpr int RetryMs = 200;

} // namespace

ListFileOpening::ListFileOpening(PhoneBookWindow& window)
    : QObject(&window), window_(window), retry_(new QTimer(this)) {
    retry_->setInterval(RetryMs);
    connect(retry_, &QTimer::timeout, this, &ListFileOpening::TryNow);
}

// The first try comes as soon as the loop is reached, later ones every 200 ms. A second request
// before that overwrites the path, so just the last file is opened.
void ListFileOpening::Request(const std::string& path) {
    path_ = path;
    // Not inside the handler of the message that brought it: from the loop.
    QTimer::singleShot(0, this, &ListFileOpening::TryNow);
    retry_->start();
}

bool ListFileOpening::WindowFree() const {
    return window_.isVisible() && !window_.isMinimized() && !ui::InputGuard::IsBusy(&window_) &&
           !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

void ListFileOpening::TryNow() {
    // A tick or single shot can arrive after another one has taken the path; it finds nothing to
    // do.
    if (path_.empty()) {
        retry_->stop();
        return;
    }
    if (!WindowFree())
        return;
    retry_->stop();
    // The path is taken out before the window opens it, because the install dialog may run an
    // event loop in which a new Request arrives. Clearing path_ afterwards would lose that one.
    // The explicit clear is needed since a moved-from string need not be empty.
    const std::string path = std::move(path_);
    path_.clear();
    window_.OpenListFile(path);
}

void PhoneBookWindow::OpenListFileWhenFree(const std::string& path) {
    // Made at the first request and kept as a child of the window.
    if (!listFileOpening_)
        listFileOpening_ = new ListFileOpening(*this);
    listFileOpening_->Request(path);
}

void PhoneBookWindow::OpenListFile(const std::string& path) {
    ui::Guarded(desktop_, [&] {
        for (std::size_t i = 0; i < Catalogue.size(); ++i) {
            const std::string& location = Catalogue[i].location;
            // The cheap text comparison comes first; SameFile is asked when the spelling differs,
            // so that a file already in the catalogue is not added twice.
            if (location == path || platform::SameFile(location, path)) {
                CityPopupItemClick(static_cast<int>(i));
                return;
            }
        }
        // The name and location as Browse fills them in.
        const std::string file = catalogue::forms::FileNamePart(path);
        // Drops the last four characters, whatever they are: "town.qln" proposes "town". A name of
        // four characters or fewer, such as ".qln", proposes an empty one.
        const catalogue::CatalogueEntry proposed{
            file.size() > 4 ? file.substr(0, file.size() - 4) : std::string(), path};
        const std::optional<catalogue::CatalogueEntry> entry =
            dialogs_.install->Ask(proposed, AppDir, this);
        if (!entry)
            return;
        catalogue::AppendCatalogueEntry(catalogue::CataloguePath(AppDir), entry->name,
                                        entry->location);
        LoadCatalogue();
        // The index is computed after the reload and relies on the appended entry being the last:
        // with five entries now loaded, it is 4.
        CityPopupItemClick(static_cast<int>(Catalogue.size()) - 1);
    });
}
