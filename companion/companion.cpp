#include "companion.h"

#include "platform/windows/titlebar.h"
#include "prefs/traycompanion.h"
#include "shared/constants.h"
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

const char* const OpenCaption = "&Open Phone Book";
const char* const ExitCaption = "E&xit";

// The window shown where there is no tray: closing it ends the companion,
// which could not be reached otherwise.
class CompanionWindow : public QWidget {
public:
    explicit CompanionWindow(std::function<void()> closed) : closed_(std::move(closed)) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        closed_();
    }

private:
    std::function<void()> closed_;
};

} // namespace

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
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(open);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(window_);
    layout->addWidget(text);
    layout->addLayout(buttons);
    // As wide as its title needs, so the window manager shows it whole.
    window_->setMinimumWidth(platform::windows::TitleBarWidth(window_->windowTitle()));
    connect(open, &QPushButton::clicked, this, &Companion::OpenPhoneBook);
    connect(exit, &QPushButton::clicked, this, [this] { end_(); });

    menu_ = new QMenu(window_);
    menu_->setObjectName(QStringLiteral("traymenu"));
    QAction* openItem = menu_->addAction(QString::fromUtf8(OpenCaption));
    openItem->setObjectName(QStringLiteral("openitem"));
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

Companion::~Companion() {
    delete endpoint_;
    endpoint_ = nullptr;
    delete window_;
}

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
