/*
 * Keeps a background program within reach through a tray icon or, where there is no tray, a small
 * window, with the same four actions in both: open the phone book, sync now, sync settings and
 * exit. The constructor builds everything, Show picks which of the two is visible, and a timer
 * repeats that choice until a tray turns up. Other programs reach it by messages to its window
 * endpoint. The sync actions do nothing until EnableSync has created the runner.
 */
#include "companion.h"

#include "syncrunner.h"
#include "syncsettingsdialog.h"

#include "catalogue/cataloguefile.h"
#include "platform/windows/titlebar.h"
#include "prefs/traycompanion.h"
#include "shared/codepage.h"
#include "shared/constants.h"
#include "sync/syncsettings.h"
#include "ui/pictures.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Shared by the window's buttons and the tray menu; the ampersand marks the letter that Qt uses as
// the keyboard mnemonic.
const char* const OpenCaption = "&Open Phone Book";
const char* const ExitCaption = "E&xit";
const char* const SyncNowCaption = "&Sync Now";
const char* const SyncSettingsCaption = "Sync Se&ttings\u2026";

// The window shown where there is no tray: closing it ends the companion,
// which could not be reached otherwise.
class CompanionWindow : public QWidget {
public:
    explicit CompanionWindow(std::function<void()> closed) : closed_(std::move(closed)) {}

protected:
    // Hiding a window raises no close event, so the switch to the tray in Show does not end the
    // companion; only a real close reaches closed_.
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        closed_();
    }

private:
    std::function<void()> closed_;
};

} // namespace

// Shows neither the window nor the icon yet. The end callback must be callable and must not delete
// the companion on the spot, because it runs from within button clicks, the close event and the
// endpoint's handler. An empty trayAvailable falls back to Qt's own test.
Companion::Companion(platform::Desktop& desktop, std::string appDir, std::function<void()> end,
                     TrayAvailable trayAvailable, QObject* parent)
    : QObject(parent), desktop_(desktop), appDir_(std::move(appDir)), end_(std::move(end)),
      trayAvailable_(trayAvailable ? std::move(trayAvailable)
                                   : TrayAvailable(&QSystemTrayIcon::isSystemTrayAvailable)) {
    const QIcon icon = pictures::ApplicationIcon();
    window_ = new CompanionWindow([this] { end_(); });
    window_->setObjectName(QStringLiteral("companionwindow"));
    window_->setWindowTitle(QString::fromUtf8(prefs::CompanionWindowTitle));
    window_->setWindowIcon(icon);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* text = new QLabel(QStringLiteral("Quillon is ready in the background."), window_);
    auto* open = new QPushButton(QString::fromUtf8(OpenCaption), window_);
    open->setObjectName(QStringLiteral("openbtn"));
    auto* exit = new QPushButton(QString::fromUtf8(ExitCaption), window_);
    exit->setObjectName(QStringLiteral("exitbtn"));
    auto* syncNow = new QPushButton(QString::fromUtf8(SyncNowCaption), window_);
    syncNow->setObjectName(QStringLiteral("syncnowbtn"));
    auto* syncSettings = new QPushButton(QString::fromUtf8(SyncSettingsCaption), window_);
    syncSettings->setObjectName(QStringLiteral("syncsettingsbtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(open);
    buttons->addWidget(syncNow);
    buttons->addWidget(syncSettings);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(window_);
    layout->addWidget(text);
    layout->addLayout(buttons);
    // As wide as its title needs, so the window manager shows it whole.
    window_->setMinimumWidth(platform::windows::TitleBarWidth(window_->windowTitle()));
    connect(open, &QPushButton::clicked, this, &Companion::OpenPhoneBook);
    connect(exit, &QPushButton::clicked, this, [this] { end_(); });
    connect(syncNow, &QPushButton::clicked, this, &Companion::SyncNow);
    connect(syncSettings, &QPushButton::clicked, this, &Companion::OpenSyncSettings);

    // Owned by the window, since setContextMenu does not take ownership; it goes when the
    // destructor deletes window_.
    menu_ = new QMenu(window_);
    menu_->setObjectName(QStringLiteral("traymenu"));
    QAction* openItem = menu_->addAction(QString::fromUtf8(OpenCaption));
    openItem->setObjectName(QStringLiteral("openitem"));
    menu_->addSeparator();
    QAction* syncNowItem = menu_->addAction(QString::fromUtf8(SyncNowCaption));
    syncNowItem->setObjectName(QStringLiteral("syncnowitem"));
    QAction* syncSettingsItem = menu_->addAction(QString::fromUtf8(SyncSettingsCaption));
    syncSettingsItem->setObjectName(QStringLiteral("syncsettingsitem"));
    connect(syncNowItem, &QAction::triggered, this, &Companion::SyncNow);
    connect(syncSettingsItem, &QAction::triggered, this, &Companion::OpenSyncSettings);
    menu_->addSeparator();
    QAction* exitItem = menu_->addAction(QString::fromUtf8(ExitCaption));
    exitItem->setObjectName(QStringLiteral("exititem"));
    connect(openItem, &QAction::triggered, this, &Companion::OpenPhoneBook);
    connect(exitItem, &QAction::triggered, this, [this] { end_(); });

    tray_ = new QSystemTrayIcon(icon, this);
    tray_->setToolTip(QString::fromUtf8(shared::ApplicationTitle));
    tray_->setContextMenu(menu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
            OpenPhoneBook();
    });

    lookForTray_ = new QTimer(this);
    lookForTray_->setInterval(TrayLookMs);
    connect(lookForTray_, &QTimer::timeout, this, [this] {
        if (trayAvailable_())
            Show();
    });

    QWidget* window = window_;
    endpoint_ = new platform::windows::WindowEndpoint(
        [window] { return window->windowTitle(); },
        [this](uint32_t msg, int64_t, int64_t) { return Handle(msg); }, this);
}

// The endpoint goes first, as its callbacks read the window's title and call Handle; left to
// QObject's destructor, it would outlive the window. window_ has no parent, so it must be deleted
// here.
Companion::~Companion() {
    delete endpoint_;
    endpoint_ = nullptr;
    delete window_;
}

// The timer calls this again once a tray is available: the icon then replaces the window and the
// timer stops. Until then the window stays up and the timer keeps looking.
void Companion::Show() {
    if (trayAvailable_()) {
        lookForTray_->stop();
        tray_->show();
        window_->hide();
        return;
    }
    window_->show();
    lookForTray_->start();
}

void Companion::OpenPhoneBook() {
    if (!appDir_.empty())
        desktop_.StartProgram(appDir_ + shared::ProgramFileName, appDir_);
}

int32_t Companion::Handle(uint32_t msg) {
    switch (msg) {
    case prefs::CompanionQuery:
        return shared::AcknowledgeValue;
    case prefs::CompanionEnd:
        end_();
        return 0;
    default:
        return 0;
    }
}

void Companion::EnableSync(const std::string& dataDir) {
    dataDir_ = dataDir;
    // A second call replaces the earlier runner, callbacks included.
    delete syncs_;
    // appDir_ holds code page bytes, which must become UTF-8 before QString can take them;
    // OpenPhoneBook passes them on unconverted.
    syncs_ = new SyncRunner(QString::fromStdString(shared::CodePageToUtf8(appDir_)) + "qln",
                            listsync::SyncSettingsPath(dataDir_), this);
    const QString title = QString::fromUtf8(shared::ApplicationTitle);
    syncs_->status = [this, title](const QString& text) {
        tray_->setToolTip(title + "\n" + text);
        window_->setToolTip(text);
    };
    // A tray message needs a visible icon; without one the problem is shown through the desktop,
    // heading and text in one line.
    syncs_->problem = [this](const QString& heading, const QString& text) {
        if (tray_->isVisible())
            tray_->showMessage(heading, text, QSystemTrayIcon::Warning);
        else
            desktop_.ShowUtf8Message((heading + ": " + text).toStdString());
    };
}

void Companion::SyncNow() {
    if (syncs_)
        syncs_->SyncNow();
}

void Companion::OpenSyncSettings() {
    if (!syncs_)
        return;
    std::vector<std::pair<std::string, std::string>> lists;
    std::vector<listsync::ListSyncSettings> settings;
    // Both files are read before the dialog exists, so a failure in either shows its message and
    // opens nothing.
    try {
        for (const catalogue::CatalogueEntry& e :
             catalogue::ReadCatalogue(catalogue::CataloguePath(dataDir_)))
            lists.push_back({e.name, e.location});
        settings = listsync::ReadSyncSettings(syncs_->SettingsPath());
    } catch (const std::exception& e) {
        desktop_.ShowMessage(e.what());
        return;
    }
    SyncSettingsDialog dialog(lists, settings);
    // When Keep returns false the same dialog runs again, so the user can correct or cancel;
    // cancelling leaves the loop without a call to Keep.
    while (dialog.exec() == QDialog::Accepted)
        if (dialog.Keep(syncs_->SettingsPath()))
            break;
}
