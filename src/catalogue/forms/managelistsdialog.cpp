#include "catalogue/forms/managelistsdialog.h"

#include "platform/desktop.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/forms/blanklistdialog.h"
#include "catalogue/forms/changeorderdialog.h"
#include "catalogue/forms/dialoglook.h"
#include "catalogue/forms/editlistdialog.h"
#include "catalogue/forms/installlistdialog.h"
#include "catalogue/forms/removelistdialog.h"
#include "platform/files.h"
#include "shared/constants.h"
#include "store/listformat.h"
#include "ui/toolkit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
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
constexpr int CandidateLimit = 999;

// The banner over the tree.
QPixmap BannerPicture() {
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

// The second child of a present list: its number of listings, or why there
// is none to tell.
std::string CountText(const std::string& location) {
    uint64_t size = 0;
    try {
        platform::OpenFile file(location, platform::OpenFile::Mode::Read);
        size = file.Size();
    } catch (const platform::FileError&) {
        return CountUnreadable;
    }
    if (size < static_cast<uint64_t>(store::HeadSize))
        return CountNotList;
    return std::to_string(store::RecordCount(static_cast<int64_t>(size))) + " Listings";
}

} // namespace

ManageListsDialog::ManageListsDialog(platform::Desktop& desktop, QWidget* parent)
    : QDialog(parent), desktop_(desktop) {
    setWindowTitle(QStringLiteral("Manage Lists"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(381, 206);

    Panel4 = LoweredPanel(this, 2, 1, 247, 34);
    Image1 = new QLabel(Panel4);
    Image1->setGeometry(2, 2, 242, 30);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(BannerPicture());
    Image1->setAccessibleName(QStringLiteral("Manage Lists"));

    Panel1 = LoweredPanel(this, 2, 33, 247, 171);
    treelist = new QTreeWidget(Panel1);
    treelist->setGeometry(4, 5, 238, 160);
    treelist->setHeaderHidden(true);
    treelist->setColumnCount(1);
    treelist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treelist->setIndentation(19);
    treelist->setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection stays visible when the tree has no focus.
    QPalette palette = treelist->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    treelist->setPalette(palette);

    Panel2 = LoweredPanel(this, 247, 1, 132, 203);
    installbtn = DialogButton(Panel2, QStringLiteral("&Install List"), 4, 5, 123, 23);
    blanklistbtn = DialogButton(Panel2, QStringLiteral("&New Blank List"), 4, 29, 123, 23);
    editbtn = DialogButton(Panel2, QStringLiteral("&Edit List Properties"), 4, 53, 123, 23);
    removebtn = DialogButton(Panel2, QStringLiteral("&Remove List"), 4, 77, 123, 23);
    orderbtn = DialogButton(Panel2, QStringLiteral("Change &Order"), 4, 101, 123, 23);
    closebtn = DialogButton(Panel2, QStringLiteral("&Close"), 5, 174, 123, 23);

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
    ui::Guarded(desktop_, [this, handler] { (this->*handler)(); });
}

void ManageListsDialog::SetHost(const std::string& appDir, QWidget* mainWindow,
                                std::function<void()> restartMainWindow) {
    appDir_ = appDir;
    mainWindow_ = mainWindow;
    restartMainWindow_ = std::move(restartMainWindow);
}

std::string ManageListsDialog::CataloguePath() const {
    return catalogue::CataloguePath(appDir_);
}

void ManageListsDialog::OpenFrom(QWidget* mainWindow) {
    ui::Guarded(desktop_, [this, mainWindow] { MenuItem1Click(mainWindow); });
}

void ManageListsDialog::MenuItem1Click(QWidget* mainWindow) {
    if (!mainWindow)
        mainWindow = mainWindow_;
    mainWindow->hide();
    ui::RunPendingMessages();
    ui::CentreOver(this, mainWindow);
    try {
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
    const catalogue::ListCatalogue entries = catalogue::ReadCatalogue(CataloguePath());
    treelist->clear();
    listnames.clear();
    listlocations.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const catalogue::CatalogueEntry& entry = entries[i];
        std::string text = entry.name;
        if (i == 0)
            text += catalogue::StartupMark;
        std::string count;
        if (platform::FileExists(entry.location)) {
            count = CountText(entry.location);
        } else {
            text = "<<" + text + ">>";
            count = CountMissing;
        }
        listnames.push_back(entry.name);
        listlocations.push_back(entry.location);
        auto* node = new QTreeWidgetItem(treelist, QStringList(ui::FromBytes(text)));
        new QTreeWidgetItem(node, QStringList(ui::FromBytes("File: " + entry.location)));
        new QTreeWidgetItem(node, QStringList(ui::FromBytes(count)));
    }
}

std::optional<int> ManageListsDialog::SelectedListPosition() const {
    const QList<QTreeWidgetItem*> selected = treelist->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    QTreeWidgetItem* node = selected.constFirst();
    while (node->parent())
        node = node->parent();
    const int position = treelist->indexOfTopLevelItem(node);
    if (position < 0 || static_cast<std::size_t>(position) >= listnames.size())
        return std::nullopt;
    return position;
}

void ManageListsDialog::AddEntry(const std::string& name, const std::string& location) {
    catalogue::AppendCatalogueEntry(CataloguePath(), name, location);
    listnames.push_back(name);
    listlocations.push_back(location);
}

void ManageListsDialog::Rewrite(std::vector<std::string> names,
                                std::vector<std::string> locations) {
    catalogue::ListCatalogue entries;
    for (std::size_t i = 0; i < names.size() && i < locations.size(); ++i)
        entries.push_back({names[i], locations[i]});
    catalogue::WriteCatalogue(CataloguePath(), entries);
    listnames = std::move(names);
    listlocations = std::move(locations);
}

void ManageListsDialog::installbtnClick() {
    InstallListDialog* dialog = dialogs_.install;
    dialog->listname->clear();
    dialog->listlocation->clear();
    dialog->SetAppDir(appDir_);
    ui::CentreOver(dialog, this);
    if (dialog->exec() != ui::mrOk)
        return;
    AddEntry(ui::ToBytes(dialog->listname->text()), ui::ToBytes(dialog->listlocation->text()));
    LoadListTree();
}

void ManageListsDialog::blanklistbtnClick() {
    std::string name, file;
    for (int n = 1; n <= CandidateLimit && name.empty(); ++n) {
        const std::string candidate = CandidateName + std::to_string(n);
        const std::string candidateFile = appDir_ + candidate + shared::ListFileExtension;
        if (!platform::FileExists(candidateFile)) {
            name = candidate;
            file = candidateFile;
        }
    }
    if (name.empty()) {
        desktop_.ShowMessage(shared::msg::CannotCreateList);
        return;
    }
    BlankListDialog* dialog = dialogs_.blank;
    dialog->filename->setText(ui::FromBytes(file));
    dialog->listname->setText(ui::FromBytes(name));
    ui::CentreOver(dialog, this);
    if (dialog->exec() != ui::mrOk)
        return;
    AddEntry(ui::ToBytes(dialog->listname->text()), ui::ToBytes(dialog->filename->text()));
    LoadListTree();
}

void ManageListsDialog::editbtnClick() {
    const std::optional<int> position = SelectedListPosition();
    if (!position) {
        desktop_.ShowMessage(shared::msg::NoListToEdit);
        return;
    }
    const auto i = static_cast<std::size_t>(*position);
    EditListDialog* dialog = dialogs_.edit;
    dialog->listname->setText(ui::FromBytes(listnames[i]));
    dialog->listlocation->setText(ui::FromBytes(listlocations[i]));
    dialog->SetAppDir(appDir_);
    ui::CentreOver(dialog, this);
    if (dialog->exec() != ui::mrOk)
        return;
    std::vector<std::string> names = listnames;
    std::vector<std::string> locations = listlocations;
    names[i] = ui::ToBytes(dialog->listname->text());
    locations[i] = ui::ToBytes(dialog->listlocation->text());
    Rewrite(std::move(names), std::move(locations));
    LoadListTree();
}

void ManageListsDialog::removebtnClick() {
    const std::optional<int> position = SelectedListPosition();
    if (!position) {
        desktop_.ShowMessage(shared::msg::NoListToRemove);
        return;
    }
    const auto i = static_cast<std::size_t>(*position);
    RemoveListDialog* dialog = dialogs_.remove;
    dialog->mymessage->setText(ui::FromBytes("Delete list: " + listnames[i] + "?"));
    ui::CentreOver(dialog, this);
    if (dialog->exec() != ui::mrYes)
        return;
    std::vector<std::string> names = listnames;
    std::vector<std::string> locations = listlocations;
    const std::string location = locations[i];
    names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
    locations.erase(locations.begin() + static_cast<std::ptrdiff_t>(i));
    Rewrite(std::move(names), std::move(locations));
    if (dialog->FileCheckBox->isChecked())
        platform::DeleteFile(location); // a file that cannot go is passed over
    LoadListTree();
}

void ManageListsDialog::orderbtnClick() {
    ChangeOrderDialog* dialog = dialogs_.order;
    ui::CentreOver(dialog, this);
    dialog->locationlist = listlocations;
    dialog->namelist = listnames;
    dialog->FillOrderList();
    if (dialog->exec() != ui::mrOk)
        return;
    Rewrite(dialog->namelist, dialog->locationlist);
    LoadListTree();
}

void ManageListsDialog::closebtnClick() {
    close();
}

void ManageListsDialog::reject() {
    close();
}

void ManageListsDialog::closeEvent(QCloseEvent* event) {
    event->accept();
    if (isVisible())
        Handle(&ManageListsDialog::FormClose);
}

void ManageListsDialog::FormClose() {
    hide();
    ui::RunPendingMessages();
    if (restartMainWindow_) {
        try {
            restartMainWindow_();
        } catch (...) {
            // A restart that fails before it shows the main window would
            // leave no window at all: the user gets it back, and the error
            // is reported.
            if (mainWindow_)
                mainWindow_->show();
            throw;
        }
    }
    ui::RunPendingMessages();
}
