// The start-up sequence of the main window, the opening of a list, the
// window's copy of the catalogue with its Change List popup, the list switch
// and the loading of the preferences shortly after start-up.
#include "app/phonebookwindow.h"

#include "app/hintpause.h"
#include "app/programfolder.h"
#include "catalogue/cataloguefile.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "prefs/appfolders.h"
#include "prefs/forms/preferencesdialog.h"
#include "prefs/preffile.h"
#include "shared/codepage.h"
#include "shared/constants.h"
#include "shared/strings.h"
#include "ui/toolkit.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <optional>
#include <stdexcept>

namespace {

// A menu caption shows an ampersand as it is.
QString MenuCaption(const std::string& name) {
    return ui::FromBytes(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

void PhoneBookWindow::StartUp() {
    ui::Guarded(desktop_, [this] { FormCreate(); });
    if (!isVisible())
        show();
}

void PhoneBookWindow::FormCreate() {
    SetHintPause(shared::HintPauseMs);
    // The folders are chosen once: a folder where nothing can be written is
    // said once, before any write fails.
    const bool first = !shownOnce_;
    if (AppDir.empty() && ProgramDir.empty()) {
        std::optional<std::string> folder = ExecutableFolder();
        if (!folder) {
            // No file of the program can be named: nothing is read or
            // written, and no command that writes is offered.
            MenuItem1->setEnabled(false);
            MenuItem3->setEnabled(false);
            CentreOnScreen();
            show();
            CentreByFrame();
            desktop_.ShowUtf8Message(ProgramFolderRefused(ExecutableFolderUtf8()));
            ResidentName->setFocus();
            return;
        }
        ProgramDir = *folder;
    }
    if (AppDir.empty()) {
        const AppFolders folders = ChooseAppFolders(desktop_, ProgramDir);
        ProgramDir = folders.program;
        AppDir = folders.data;
        appDirWritable_ = folders.writable;
        // The Preferences dialog shows and edits the window's settings.
        dialogs_.preferences->Bind(Preferences, AppDir, ProgramDir);
    }
    LoadCatalogue();

    shownOnce_ = true;
    if (first)
        CentreOnScreen(); // by the client area: the frame is not known yet
    show();
    if (first)
        CentreByFrame();
    if (first && !appDirWritable_)
        desktop_.ShowMessage("Quillon cannot write in its folder \"" + AppDir +
                             "\", where it keeps its lists' catalogue ListDefs.dat and its "
                             "preferences Pref.dat. Changes to them cannot be saved: give "
                             "yourself the right to write in that folder, or install Quillon "
                             "in a folder of your own.");
    ResidentName->setFocus();

    if (Catalogue.empty()) {
        desktop_.ShowMessage(shared::msg::NoListsToLoad);
        SetListingButtonsEnabled(false);
        currentlist->setText(QString());
        currentlist->setToolTip(QString());
        session_.CloseList();
        UpdateNameWindow();
        // No list is open: the card shows no listing of the one open before.
        ShowCard(session_.State.CurrentIndex);
    } else {
        session_.ListPosition = 0;
        currentlist->setText(ui::FromBytes(Catalogue[0].name));
        session_.SetListFile(Catalogue[0].location);
        OpenList(session_.ListFile());
        RefillNameWindow();
        session_.GoToStart();
        // Listing 0, or an empty card for a blank or missing list.
        ShowCard(0);
    }
    Timer1->start();
}

void PhoneBookWindow::CentreByFrame() {
    if (frameGeometry().size() != size()) {
        CentreOnScreen();
        return;
    }
    // The window system tells the frame a moment after the window shows:
    // the window looks for it a few times.
    auto* frameWait = new QTimer(this);
    frameWait->setInterval(25);
    connect(frameWait, &QTimer::timeout, this, [this, frameWait, tries = 0]() mutable {
        if (frameGeometry().size() != size())
            CentreOnScreen();
        else if (++tries < 80)
            return;
        frameWait->deleteLater();
    });
    frameWait->start();
}

void PhoneBookWindow::CentreOnScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect outer = frameGeometry();
    const shared::Placement p = shared::CentreOver(outer.width(), outer.height(), area.left(),
                                                   area.top(), area.width(), area.height());
    move(p.left, p.top);
}

void PhoneBookWindow::OpenList(const std::string& path) {
    session_.SetListFile(path);
    const session::Opening opening = session_.OpenList(ListVisibleRows());
    WatchListFile();
    if (opening != session::Opening::Opened) {
        // A file too short to hold the head is no list: it stays closed as a
        // missing one does, and nothing is written to it.
        desktop_.ShowMessage(opening == session::Opening::NotAList
                                 ? "Error loading list! Not a list file: " + path
                                 : std::string(shared::msg::ListFileMissing));
        SetListingButtonsEnabled(false);
        currentlist->setText(QString());
        currentlist->setToolTip(QString());
        return;
    }
    SetCountHint();
    SetListingButtonsEnabled(true);
}

void PhoneBookWindow::SetCountHint() {
    currentlist->setToolTip(currentlist->text() + QStringLiteral(": ") +
                            QString::number(session_.State.ListingCount) +
                            QStringLiteral(" Listings"));
}

int32_t PhoneBookWindow::ListVisibleRows() const {
    return ResidentList->height() / ResidentListItemHeight;
}

void PhoneBookWindow::SetListingButtonsEnabled(bool enabled) {
    for (QToolButton* b : {addbtn, editbtn, deletebtn, searchbtn})
        b->setEnabled(enabled);
}

void PhoneBookWindow::LoadCatalogue() {
    std::string path = catalogue::CataloguePath(AppDir);
    if (!platform::FileExists(path)) {
        if (!appDirWritable_) {
            // Nothing can be made there: no catalogue, no lists.
            Catalogue.clear();
            session_.ListPosition = -1;
            BuildCityPopup();
            return;
        }
        platform::CreateNewFile(path, std::string());
    }
    Catalogue.clear();
    session_.ListPosition = -1;
    Catalogue = catalogue::ReadCatalogue(path);
    BuildCityPopup();
}

void PhoneBookWindow::BuildCityPopup() {
    CityPopup->clear();
    for (int i = 0; i < static_cast<int>(Catalogue.size()); ++i) {
        QAction* item = CityPopup->addAction(MenuCaption(Catalogue[static_cast<size_t>(i)].name));
        connect(item, &QAction::triggered, this,
                [this, i] { ui::Guarded(desktop_, [this, i] { CityPopupItemClick(i); }); });
    }
}

QPoint PhoneBookWindow::CityPopupPoint() const {
    QRect outer = frameGeometry();
    return QPoint(outer.left() + citylistbtn->x() + 49,
                  outer.top() + citylistbtn->y() + 2 * citylistbtn->height());
}

void PhoneBookWindow::CityListBtnClick() {
    CityPopup->popup(CityPopupPoint());
    ResidentName->setFocus();
}

void PhoneBookWindow::CityPopupItemClick(int position) {
    if (position < 0 || position >= static_cast<int>(Catalogue.size()))
        return;
    // The name goes first: the count hint is built from it.
    currentlist->setText(ui::FromBytes(Catalogue[static_cast<size_t>(position)].name));
    session_.ListPosition = position;
    citylocationsClick();
}

void PhoneBookWindow::citylocationsClick() {
    const int position = session_.ListPosition;
    OpenList(position >= 0 ? Catalogue[static_cast<size_t>(position)].location : std::string());
    SetResidentNameQuietly(QString());
    ResidentName->setFocus();
    session_.GoToStart();
    RefillNameWindow();
    ShowCard(0);
    ui::RunPendingMessages();
}

void PhoneBookWindow::Timer1Timer() {
    Timer1->stop();
    ui::Guarded(desktop_, [this] {
        PreferencesDialog* prefform = dialogs_.preferences;
        try {
            prefs::LoadPreferences(prefs::PreferencesPath(AppDir), Preferences, appDirWritable_);
        } catch (...) {
            // What was read before the error stays in force.
            prefform->ShowSettings();
            throw;
        }
        prefform->ShowSettings();
    });
}
