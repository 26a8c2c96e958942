// The main window: the name edit, the name list, the card, the toolbar and
// the list strip. The open list, its browsing state and the work of the
// listing commands on the file are its list session; the window shows what
// the session says and turns the user's keys and clicks into its calls.
#pragma once

#include "app/clicklabel.h"
#include "catalogue/cataloguefile.h"
#include "prefs/preffile.h"
#include "session/listsession.h"
#include "store/listingstore.h"

#include "ui/busyscope.h"

#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QFileSystemWatcher;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QTimer;
class QToolButton;
class AboutDialog;
class AddListingDialog;
class ConfirmDialog;
class EditListingDialog;
class InstallListDialog;
class ListFileOpening;
class MainWindowMessages;
class ManageListsDialog;
class PreferencesDialog;
class ReverseLookupDialog;
class SearchDialog;

namespace platform {
class Desktop;
}

namespace ui {
class BusyAnimation;
class BusyPanel;
class UpperCaseEdit;
} // namespace ui

class PhoneBookWindow : public QWidget,
                        private store::StoreMessages,
                        private store::PendingMessages {
    Q_OBJECT
public:
    // The program's folder is the executable's unless one is given (a test's
    // temporary application folder); AppDir is chosen from it at the first
    // start-up. The program runs StartUp once the window has its dialogs.
    explicit PhoneBookWindow(platform::Desktop& desktop, std::string appDir = std::string());
    ~PhoneBookWindow() override;

    // The dialogs the main window opens, created by the program after it.
    struct Dialogs {
        PreferencesDialog* preferences = nullptr;
        AddListingDialog* add = nullptr;
        EditListingDialog* edit = nullptr;
        ConfirmDialog* confirm = nullptr;
        SearchDialog* search = nullptr;
        ManageListsDialog* manage = nullptr;
        ReverseLookupDialog* reverse = nullptr;
        AboutDialog* about = nullptr;
        // Manage Lists' Install New List, for a list file the desktop opens.
        InstallListDialog* install = nullptr;
    };
    // Takes the dialogs and hands them what they need of the main window.
    void SetDialogs(const Dialogs& dialogs);

    // A list file the desktop asks the program to open (app/listfileopening.h):
    // opened as soon as no dialog, command or popup is at work. It becomes
    // the current list when the catalogue holds it; otherwise Install New
    // List opens with its location filled in, and the list installed
    // becomes current.
    void OpenListFileWhenFree(const std::string& path);
    void OpenListFile(const std::string& path);
    // Files of cards or rows dropped on the window (app/listdrop.h): whether
    // the window takes a drop now, and the import of the files into the open
    // list after the question how many listings it adds.
    bool CanImportDrop() const;
    void ImportDroppedFiles(const QStringList& files);

    // True once another program asked the program to end (UM_TERMINATE).
    bool TerminationRequested() const;

    // ---- module state ----
    // The folder of the program's files (ListDefs.dat, Pref.dat, new lists)
    // and that of the program itself, each ending in "/"; set once
    // (app/appfolders.h).
    std::string AppDir;
    std::string ProgramDir;
    // The open list: its file, store, letter index and browsing state.
    session::ListSession& Session() { return session_; }
    const session::ListSession& Session() const { return session_; }
    // The window's copy of the catalogue (its invisible name and location
    // lists); the session holds the position of the open one.
    catalogue::ListCatalogue Catalogue;
    // The three settings, loaded from Pref.dat shortly after start-up and
    // edited by the Preferences dialog.
    prefs::Preferences Preferences;
    // The program-change flag (the name edit's tag): 1 while the program sets
    // the edit's text; the typed-name lookup does nothing then.
    int ResidentNameTag = 0;

    // ---- start-up and lists ----
    void FormCreate();
    // The start-up sequence as the program runs it, under the general error
    // report; the window is shown even when an error stops the sequence
    // before it shows it, so the program never runs without one.
    void StartUp();
    void OpenList(const std::string& path);
    void SetCountHint();
    void LoadCatalogue();
    void BuildCityPopup();
    void CityListBtnClick();
    void CityPopupItemClick(int position);
    void citylocationsClick();
    void Timer1Timer();
    void SetListingButtonsEnabled(bool enabled);
    // Height of one row of the name list.
    static constexpr int ResidentListItemHeight = 14;
    // The rows the name list has room for: its height over its item height.
    int32_t ListVisibleRows() const;

    // ---- the browser ----
    void UpdateNameWindow();
    void RefillNameWindow();
    void ShowCard(int32_t index);
    void SelectCurrent();
    void LookupTypedName();
    void ResidentNameChange();
    // Returns true when the key is consumed (not passed on to the edit).
    // The scan code is the physical key the window system reports, 0 for none.
    bool ResidentNameKeyDown(int key, Qt::KeyboardModifiers modifiers, uint32_t nativeScanCode = 0);
    // Enter and Escape; returns true when consumed.
    bool ResidentNameKeyPress(int key);
    void CompleteTypedWord();
    void ResidentListClick();
    void ResidentListMouseDown();
    void FormMouseWheelDown();
    void FormMouseWheelUp();
    void searchbtnClick();
    void filebtnClick();
    void helpbtnClick();
    // Sets the name edit's text with the lookup suppressed.
    void SetResidentNameQuietly(const QString& text);
    // The row the name list marks, -1 when none.
    int MarkedRow() const;
    // Where a toolbar popup opens for a button (outer window position plus
    // the button's place in its panel).
    QPoint PopupPointFor(QWidget* button) const;
    QPoint CityPopupPoint() const;

    // ---- the Search popup ----
    void AdvancedSearch1Click();
    void ReverseLookup1Click();

    // ---- contact actions, the Support popup and Preferences ----
    void DialMenuClick();
    void detailsremailClick();
    void detailsrsiteClick();
    void detailsrnotesClick();
    void HelpMe1Click();
    void homepage1Click();
    void EMail1Click();
    void MenuItem3Click();

    // ---- controls ----
public slots:
    // The listing commands (add, edit, delete) and Manage Lists.
    void MenuItem1Click();
    void addbtnClick();
    void editbtnClick();
    void deletebtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ShowMessage(const std::string& text) override; // store::StoreMessages
    void RunPending() override;                         // store::PendingMessages
    // A change waits for another program's lock: the window paints, takes no
    // input and says why it waits.
    void StillWaiting() override;
    void DoneWaiting() override;
    // Another program changed the list file: the window shows it as it now
    // is, unless a command is at work (then it looks again shortly).
    void FollowListFile();
    void WatchListFile();
    // A command's failure: its message, then the reason.
    void ShowFailure(const char* message, const std::exception& reason);
    void BuildToolbar();
    void BuildListStrip();
    void BuildNamePanel();
    void BuildCard();
    void BuildBusyPanel();
    void BuildPopups();
    void ConnectHandlers();
    void FillNameWindow(bool alwaysRead);
    // The name edit's key as a move of the browser, if it is one.
    void Navigate(session::Move move);
    bool WheelEventSeen(QEvent* event);
    // Empties the name list while a command changes the list.
    void EmptyNameList();
    // Edit and Delete: the message noListing when the list has none; else the
    // command's work, whose errors show the message failed and bring the
    // browser back in line with the file (then repainted, for the edit).
    template <class Work>
    void RunOnCurrentListing(const char* noListing, const char* failed, bool repaintAfterFailure,
                             Work work);
    // After a failed change: the count and the letter index taken again from
    // the list file, and the browser brought back in line with it.
    void RestoreAfterFailure();
    // After a change that landed: show runs, and a read of it that fails
    // leaves the list to be read anew at the next look, without a message.
    void ShowChanged(const std::function<void()>& show);
    // Puts a new listing in the first row of the window, or the window at the
    // end of the list, and its name into the name edit.
    void Reposition(const std::string& record);
    // After a search dialog: the result chosen, if any, made current.
    void ShowSearchResult(std::optional<int32_t> chosen, const std::string& found);

    platform::Desktop& desktop_;
    session::ListSession session_;
    Dialogs dialogs_;
    MainWindowMessages* messages_ = nullptr;
    ListFileOpening* listFileOpening_ = nullptr;
    // Puts the window's frame in the middle of the screen, now and (for the
    // first showing) once the window system has framed the window.
    void CentreOnScreen();
    void CentreByFrame();

    bool shownOnce_ = false;
    bool appDirWritable_ = true; // a file can be made in AppDir
    int wheelRest_ = 0;          // wheel angle short of a whole notch
    std::string lastTypedText_;  // the text of the previous non-empty lookup

    // ---- controls, each named as its objectName ----
    QFrame* Panel3 = nullptr; // toolbar column
    QToolButton* addbtn = nullptr;
    QToolButton* editbtn = nullptr;
    QToolButton* deletebtn = nullptr;
    QToolButton* filebtn = nullptr;
    QToolButton* searchbtn = nullptr;
    QToolButton* helpbtn = nullptr;

    QFrame* Panel5 = nullptr; // list strip
    QLabel* listlabel = nullptr;
    QLabel* currentlist = nullptr;
    QToolButton* citylistbtn = nullptr;
    QMenu* CityPopup = nullptr;

    QFrame* Panel1 = nullptr; // name panel
    ui::UpperCaseEdit* ResidentName = nullptr;
    QListWidget* ResidentList = nullptr;

    QFrame* Panel2 = nullptr; // the card
    QLabel* cardimage = nullptr;
    QLabel* bannerimage = nullptr;
    QLabel* phoneimage = nullptr;
    QLabel* detailsrname = nullptr;
    QLabel* detailsrtype = nullptr;
    ClickLabel* detailsrphone = nullptr; // clicked()
    QLabel* detailsrfax = nullptr;
    QLabel* detailsraddress = nullptr;
    ClickLabel* detailsrsite = nullptr;  // clicked()
    ClickLabel* detailsremail = nullptr; // clicked()
    ClickLabel* detailsrnotes = nullptr; // clicked()

    ui::BusyPanel* busypanel = nullptr;
    QLabel* busymessage = nullptr;
    ui::BusyAnimation* busyanimate = nullptr;

    QMenu* filepopup = nullptr;
    QAction* MenuItem1 = nullptr; // "Manage Lists"
    QAction* MenuItem3 = nullptr; // "Preferences"
    QAction* DialMenu = nullptr;  // "Dial With Phone Dialer"
    QMenu* searchpopup = nullptr;
    QAction* ReverseLookup1 = nullptr;
    QAction* AdvancedSearch1 = nullptr;
    QMenu* helppopup = nullptr;
    QAction* HelpMe1 = nullptr;
    QAction* homepage1 = nullptr;
    QAction* EMail1 = nullptr;

    QTimer* Timer1 = nullptr;

    // The list file and its folder watched for other programs' changes, and
    // a look at the file twice a second where the system tells none.
    QFileSystemWatcher* listWatch_ = nullptr;
    QTimer* followTimer_ = nullptr;
    // While a change waits for a lock: the busy scope it put up itself (none
    // was up), or the busy text it replaced.
    std::optional<ui::BusyScope> lockWait_;
    std::optional<QString> busyTextBefore_;
};
