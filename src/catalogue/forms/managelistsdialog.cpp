/*
 * Shows the catalogue as a tree and runs the commands that change it. Opening hides the main
 * window, loads the tree and shows the dialog; closing hides the dialog and runs the host's
 * restart function. Each command asks one of the five dialogs, writes the catalogue file, and then
 * reloads both the tree and entries_ from it. Top-level nodes and entries_ share one order, which
 * is how a selected node is traced to its entry. SetHost and SetDialogs must be called before the
 * commands are used, since the paths and dialog pointers come from them.
 */
#include "catalogue/forms/managelistsdialog.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/forms/blanklistdialog.h"
#include "catalogue/forms/changeorderdialog.h"
#include "catalogue/forms/dialoglook.h"
#include "catalogue/forms/editlistdialog.h"
#include "catalogue/forms/installlistdialog.h"
#include "catalogue/forms/removelistdialog.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "shared/constants.h"
#include "store/listformat.h"
#include "ui/formparts.h"
#include "ui/toolkit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include <utility>

using namespace catalogue::forms;

namespace {

constexpr const char* CountMissing = "Unknown List Count - File not found!";
constexpr const char* CountUnreadable = "Unknown List Count - File cannot be read!";
constexpr const char* CountNotList = "Unknown List Count - Not a list file!";
constexpr const char* CandidateName = "Personal List";
// New Blank List tries the numbers 1 to 999 before it gives up.
constexpr int CandidateLimit = 999;

// The banner over the tree.
QPixmap BannerPicture() {
    // The same size as the area Image1 is given, so the banner fills it unscaled.
    QPixmap picture(242, 30);
    QPainter painter(&picture);
    QLinearGradient shade(0, 0, 242, 0);
    shade.setColorAt(0, QColor(0, 0, 128));
    shade.setColorAt(1, QColor(64, 128, 224));
    painter.fillRect(picture.rect(), shade);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(18);
    font.setBold(true);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Manage Lists"));
    return picture;
}

// The tree of lists. Its focused node is always its selected node, as in the
// tree view of the desktop: a key or a click that lands on a node selects it,
// and taking the focus makes no node current without selecting it, so a list
// that looks focused is the one the commands act on. Long texts scroll
// sideways instead of being cut.
class ListTree : public QTreeWidget {
public:
    explicit ListTree(QWidget* parent) : QTreeWidget(parent) {
        setTextElideMode(Qt::ElideNone);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The column grows to its longest text and is not stretched to the view, so a text wider
        // than the tree brings up the horizontal scroll bar.
        header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        header()->setStretchLastSection(false);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // The base class moves the current node first; only then is it known which node to select.
        QTreeWidget::keyPressEvent(event);
        SelectCurrent();
    }
    void mousePressEvent(QMouseEvent* event) override {
        QTreeWidget::mousePressEvent(event);
        SelectCurrent();
    }
    void focusInEvent(QFocusEvent* event) override {
        QTreeWidget::focusInEvent(event);
        // On taking the focus, Qt may make the first node current without selecting it. Clearing
        // it keeps a node from looking chosen while the commands find no selection.
        if (selectedItems().isEmpty())
            selectionModel()->clearCurrentIndex();
    }

private:
    void SelectCurrent() {
        // Ctrl and a click on the selected node deselects it but leaves it current, so it is
        // selected again here.
        if (QTreeWidgetItem* current = currentItem(); current && !current->isSelected())
            current->setSelected(true);
    }
};

// The second child of a present list: its number of listings, or why there
// is none to tell.
std::string CountText(const std::string& location) {
    uint64_t size = 0;
    try {
        // The file can exist and still fail to open. That becomes a text in the tree, so one bad
        // list does not stop the others from loading.
        platform::OpenFile file(location, platform::OpenFile::Mode::Read);
        size = file.Size();
    } catch (const platform::FileError&) {
        return CountUnreadable;
    }
    // A file shorter than the head cannot be a list, and it has no room for records to count. The
    // size alone is judged; the contents are not read.
    if (size < static_cast<uint64_t>(store::HeadSize))
        return CountNotList;
    return std::to_string(store::RecordCount(static_cast<int64_t>(size))) + " Listings";
}

} // namespace

ManageListsDialog::ManageListsDialog(platform::Desktop& desktop, QWidget* parent)
    : QDialog(parent), desktop_(desktop) {
    setWindowTitle(QStringLiteral("Manage Lists"));
    // CustomizeWindowHint turns off the default title bar buttons, so just the title and the close
    // button named here remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The dialog font of the program's dialogs, whatever the desktop's is.
    setFont(ui::PixelFont(QStringLiteral("MS Sans Serif"), 11));
    setFixedSize(381, 206);

    Panel4 = ui::Named(LoweredPanel(this, 2, 1, 247, 34), "Panel4");
    Image1 = ui::Named(new QLabel(Panel4), "Image1");
    Image1->setGeometry(2, 2, 242, 30);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(BannerPicture());
    // The banner's words are painted into a picture, so a screen reader needs them given as text.
    Image1->setAccessibleName(QStringLiteral("Manage Lists"));

    Panel1 = ui::Named(LoweredPanel(this, 2, 33, 247, 171), "Panel1");
    treelist = ui::Named(new ListTree(Panel1), "treelist");
    treelist->setGeometry(4, 5, 238, 160);
    treelist->setHeaderHidden(true);
    treelist->setColumnCount(1);
    treelist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treelist->setIndentation(19);
    treelist->setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection stays visible when the tree has no focus.
    QPalette palette = treelist->palette();
    // The inactive colours are copied from the active ones, so they follow whatever palette the
    // desktop has.
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    treelist->setPalette(palette);

    Panel2 = ui::Named(LoweredPanel(this, 247, 1, 132, 203), "Panel2");
    installbtn = ui::Named(DialogButton(Panel2, QStringLiteral("&Install List"), 4, 5, 123, 23),
                           "installbtn");
    blanklistbtn = ui::Named(
        DialogButton(Panel2, QStringLiteral("&New Blank List"), 4, 29, 123, 23), "blanklistbtn");
    editbtn = ui::Named(
        DialogButton(Panel2, QStringLiteral("&Edit List Properties"), 4, 53, 123, 23), "editbtn");
    removebtn = ui::Named(DialogButton(Panel2, QStringLiteral("&Remove List"), 4, 77, 123, 23),
                          "removebtn");
    orderbtn = ui::Named(DialogButton(Panel2, QStringLiteral("Change &Order"), 4, 101, 123, 23),
                         "orderbtn");
    closebtn =
        ui::Named(DialogButton(Panel2, QStringLiteral("&Close"), 5, 174, 123, 23), "closebtn");

    // Each button goes through Handle rather than straight to its handler, so its errors meet the
    // same guard.
    connect(installbtn, &QPushButton::clicked, this,
            [this] { Handle(&ManageListsDialog::installbtnClick); });
    connect(blanklistbtn, &QPushButton::clicked, this,
            [this] { Handle(&ManageListsDialog::blanklistbtnClick); });
    connect(editbtn, &QPushButton::clicked, this,
            [this] { Handle(&ManageListsDialog::editbtnClick); });
    connect(removebtn, &QPushButton::clicked, this,
            [this] { Handle(&ManageListsDialog::removebtnClick); });
    connect(orderbtn, &QPushButton::clicked, this,
            [this] { Handle(&ManageListsDialog::orderbtnClick); });
    connect(closebtn, &QPushButton::clicked, this,
            [this] { Handle(&ManageListsDialog::closebtnClick); });
}

void ManageListsDialog::Handle(void (ManageListsDialog::*handler)()) {
    // Exceptions must not pass out of a slot into Qt's event loop, so the guard wraps the whole
    // handler.
    ui::Guarded(desktop_, [this, handler] { (this->*handler)(); });
}

void ManageListsDialog::SetHost(const std::string& appDir, QWidget* mainWindow,
                                std::function<void()> restartMainWindow) {
    appDir_ = appDir;
    mainWindow_ = mainWindow;
    restartMainWindow_ = std::move(restartMainWindow);
}

std::string ManageListsDialog::CataloguePath() const {
    // The qualification is needed: inside the class, the member hides the free function of the
    // same name.
    return catalogue::CataloguePath(appDir_);
}

void ManageListsDialog::OpenFrom(QWidget* mainWindow) {
    ui::Guarded(desktop_, [this, mainWindow] { MenuItem1Click(mainWindow); });
}

void ManageListsDialog::MenuItem1Click(QWidget* mainWindow) {
    // Either the caller or SetHost must have supplied a window, as it is used from here on without
    // a test.
    if (!mainWindow)
        mainWindow = mainWindow_;
    mainWindow->hide();
    ui::RunPendingMessages();
    ui::CentreOver(this, mainWindow);
    try {
        // The tree is loaded before the dialog is shown, so when the catalogue cannot be read the
        // dialog does not appear at all.
        LoadListTree();
    } catch (...) {
        // Without a catalogue there is nothing to manage: the user gets the
        // main window back as it was, and the error is reported.
        mainWindow->show();
        throw;
    }
    show();
    ui::RunPendingMessages();
}

void ManageListsDialog::LoadListTree() {
    // Read in full before anything is cleared: if this throws, the old tree and entries_ still
    // stand and still match.
    const catalogue::ListCatalogue entries = catalogue::ReadCatalogue(CataloguePath());
    treelist->clear();
    entries_.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const catalogue::CatalogueEntry& entry = entries[i];
        std::string text = entry.name;
        // The first entry is the start-up list. The mark goes into the node's text only, so it
        // does not get into the stored name.
        if (i == 0)
            text += catalogue::StartupMark;
        std::string count;
        if (platform::FileExists(entry.location)) {
            count = CountText(entry.location);
        } else {
            // The brackets go round the mark as well. The entry stays in the tree, so a list whose
            // file is gone can still be edited or removed.
            text = "<<" + text + ">>";
            count = CountMissing;
        }
        // Exactly one entry is added for each top-level node, missing files included; skipping one
        // would shift the positions of all that follow.
        entries_.push_back(entry);
        auto* node = new QTreeWidgetItem(treelist, QStringList(ui::FromBytes(text)));
        new QTreeWidgetItem(node, QStringList(ui::FromBytes("File: " + entry.location)));
        new QTreeWidgetItem(node, QStringList(ui::FromBytes(count)));
    }
}

std::optional<int> ManageListsDialog::SelectedListPosition() const {
    const QList<QTreeWidgetItem*> selected = treelist->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    // A "File:" or count line may be the selected node. Climbing to the top makes it stand for its
    // list.
    QTreeWidgetItem* node = selected.constFirst();
    while (node->parent())
        node = node->parent();
    const int position = treelist->indexOfTopLevelItem(node);
    // Callers index entries_ with the result unchecked, so a position outside it is treated as no
    // selection.
    if (position < 0 || static_cast<std::size_t>(position) >= entries_.size())
        return std::nullopt;
    return position;
}

void ManageListsDialog::AddEntry(const catalogue::CatalogueEntry& entry) {
    // The file is written first: if that throws, entries_ does not hold a list the file lacks.
    catalogue::AppendCatalogueEntry(CataloguePath(), entry.name, entry.location);
    entries_.push_back(entry);
}

void ManageListsDialog::Rewrite(catalogue::ListCatalogue entries) {
    // A failed write leaves entries_ as it was, since the new entries are moved in only
    // afterwards.
    catalogue::WriteCatalogue(CataloguePath(), entries);
    entries_ = std::move(entries);
}

void ManageListsDialog::installbtnClick() {
    // An empty entry opens the dialog with blank edits. By the time it returns one, its Accept has
    // already copied the file unless just a link was wanted.
    const std::optional<catalogue::CatalogueEntry> entry = dialogs_.install->Ask({}, appDir_);
    if (!entry)
        return;
    AddEntry(*entry);
    LoadListTree();
}

void ManageListsDialog::blanklistbtnClick() {
    std::optional<catalogue::CatalogueEntry> candidate;
    // Stops at the first number whose file is not in the application folder. With the files for 1
    // and 2 present and none for 3, "Personal List3" is offered.
    for (int n = 1; n <= CandidateLimit && !candidate; ++n) {
        const std::string name = CandidateName + std::to_string(n);
        const std::string file = appDir_ + name + shared::ListFileExtension;
        if (!platform::FileExists(file))
            candidate = catalogue::CatalogueEntry{name, file};
    }
    // Reached only when all 999 files exist.
    if (!candidate) {
        desktop_.ShowMessage(shared::msg::CannotCreateList);
        return;
    }
    const std::optional<catalogue::CatalogueEntry> entry = dialogs_.blank->Ask(*candidate);
    if (!entry)
        return;
    AddEntry(*entry);
    LoadListTree();
}

bool ManageListsDialog::RewriteSelected(
    const char* noneSelected,
    const std::function<bool(std::size_t i, catalogue::ListCatalogue&)>& change) {
    const std::optional<int> position = SelectedListPosition();
    if (!position) {
        desktop_.ShowMessage(noneSelected);
        return false;
    }
    // The change is made on a copy, so neither a user who cancels nor a write that fails touches
    // entries_.
    catalogue::ListCatalogue entries = entries_;
    if (!change(static_cast<std::size_t>(*position), entries))
        return false;
    Rewrite(std::move(entries));
    return true;
}

void ManageListsDialog::editbtnClick() {
    const auto edit = [this](std::size_t i, catalogue::ListCatalogue& e) {
        const std::optional<catalogue::CatalogueEntry> entry = dialogs_.edit->Ask(e[i], appDir_);
        // The entry is replaced in its place, so the order holds and the start-up list stays the
        // same one.
        if (entry)
            e[i] = *entry;
        return entry.has_value();
    };
    if (RewriteSelected(shared::msg::NoListToEdit, edit))
        LoadListTree();
}

void ManageListsDialog::removebtnClick() {
    std::string location;
    bool deleteFile = false;
    const auto remove = [&](std::size_t i, catalogue::ListCatalogue& e) {
        const RemoveListDialog::Answer answer =
            dialogs_.remove->Ask("Delete list: " + e[i].name + "?");
        // Taken before the erase, after which e[i] would be the next list or past the end.
        location = e[i].location;
        deleteFile = answer.deleteFile;
        // Removing entry 0 moves the next one to the front, and the reload then marks it as the
        // start-up list.
        if (answer.yes)
            e.erase(e.begin() + static_cast<std::ptrdiff_t>(i));
        return answer.yes;
    };
    if (!RewriteSelected(shared::msg::NoListToRemove, remove))
        return;
    // The file goes only after the catalogue has been rewritten without it. If the user said no or
    // the write failed, this is not reached, whatever deleteFile holds.
    if (deleteFile)
        platform::DeleteFile(location); // a file that cannot go is passed over
    LoadListTree();
}

void ManageListsDialog::orderbtnClick() {
    // The order concerns the whole catalogue, so no selection is needed. Whichever list comes back
    // first becomes the start-up list.
    const std::optional<catalogue::ListCatalogue> reordered = dialogs_.order->Ask(entries_);
    if (!reordered)
        return;
    Rewrite(*reordered);
    LoadListTree();
}

void ManageListsDialog::closebtnClick() {
    close();
}

void ManageListsDialog::reject() {
    // Escape would otherwise just hide the dialog; going through close brings it to FormClose,
    // which restarts the main window.
    close();
}

void ManageListsDialog::closeEvent(QCloseEvent* event) {
    // The base class is not called, as it would turn the close into reject, which only asks for a
    // close again.
    event->accept();
    // A close that reaches a dialog already hidden must not restart the main window a second time.
    if (isVisible())
        Handle(&ManageListsDialog::FormClose);
}

void ManageListsDialog::FormClose() {
    // Hidden before the restart, so the dialog is off the screen while the main window's start-up
    // runs.
    hide();
    ui::RunPendingMessages();
    // Calling an empty std::function throws, so a dialog without a host function skips the
    // restart.
    if (restartMainWindow_) {
        try {
            restartMainWindow_();
        } catch (...) {
            // A restart that fails before it shows the main window would
            // leave no window at all: the user gets it back, and the error
            // is reported.
            if (mainWindow_)
                mainWindow_->show();
            // Passed on so that the guard in Handle still gets the error once the window is back.
            throw;
        }
    }
    ui::RunPendingMessages();
}
