#include "prefs/forms/preferencesdialog.h"

#include "platform/files.h"
#include "prefs/shortcuts.h"
#include "prefs/traycompanion.h"
#include "ui/formparts.h"
#include "ui/pictures.h"
#include "ui/toolkit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

QLabel* TextLabel(QWidget* parent, int x, int y, const char* text) {
    return ui::CaptionLabel(parent, QString::fromUtf8(text), x, y);
}

// Check boxes and radio buttons drawn as in the designed layout: a 13-pixel
// indicator with the text 4 pixels after it, so every text has the room the
// layout gives it.
class DesignedIndicatorStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return 13;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return 4;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
    // The control is as wide as its indicator, the gap and its text.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        if (type == CT_CheckBox || type == CT_RadioButton) {
            const bool radio = type == CT_RadioButton;
            size.setWidth(pixelMetric(radio ? PM_ExclusiveIndicatorWidth : PM_IndicatorWidth,
                                      option, widget) +
                          pixelMetric(radio ? PM_RadioButtonLabelSpacing : PM_CheckBoxLabelSpacing,
                                      option, widget) +
                          contents.width());
        }
        return size;
    }
};

} // namespace

PreferencesDialog::PreferencesDialog(platform::Desktop& desktop, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      desktop_(desktop) {
    setObjectName("prefform");
    setWindowTitle(QStringLiteral("Preferences"));
    setFixedSize(359, 230);
    setFont(ui::PixelFont(QStringLiteral("MS Sans Serif"), 11));

    Panel1 = ui::Named(ui::LoweredPanel(this, 2, 2, 356, 115), "Panel1");
    autoconvertbox = ui::Named(new QCheckBox(QStringLiteral("Auto Convert Phone and Fax"), Panel1),
                               "autoconvertbox");
    autoconvertbox->setGeometry(7, 11, 159, 17);
    autoconvertbox->setChecked(true);
    Label12 = ui::Named(TextLabel(Panel1, 57, 27, "Example:  1234567890   ->   (123) 456-7890"),
                        "Label12");
    localdialbox = ui::Named(
        new QCheckBox(QStringLiteral("Don't dial area code - local call (Phone Dialer)"), Panel1),
        "localdialbox");
    localdialbox->setGeometry(7, 49, 238, 17);
    Label2 = ui::Named(
        TextLabel(Panel1, 57, 66, "Example:  (123) 456-7890 will dial as 456-7890 when dialing"),
        "Label2");
    Label11 =
        ui::Named(TextLabel(Panel1, 9, 90, "Action for Escape Key (on main form):"), "Label11");
    minimizeaction =
        ui::Named(new QRadioButton(QStringLiteral("Minimize"), Panel1), "minimizeaction");
    minimizeaction->setGeometry(189, 90, 61, 17);
    closeaction = ui::Named(new QRadioButton(QStringLiteral("Close"), Panel1), "closeaction");
    closeaction->setGeometry(253, 90, 47, 17);
    noneaction = ui::Named(new QRadioButton(QStringLiteral("None"), Panel1), "noneaction");
    noneaction->setGeometry(303, 90, 47, 17);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : {minimizeaction, closeaction, noneaction})
        group->addButton(b);
    closeaction->setChecked(true);

    Panel2 = ui::Named(ui::LoweredPanel(this, 2, 114, 356, 91), "Panel2");
    Label1 = ui::Named(TextLabel(Panel2, 5, 3, "Shortcuts..."), "Label1");
    Label1->setFont(ui::PixelFont(QStringLiteral("Times New Roman"), 13));
    Label1->adjustSize();
    Image1 = ui::Named(new QLabel(Panel2), "Image1");
    Image1->setGeometry(18, 34, 32, 32);
    Image1->setPixmap(pictures::ApplicationIcon().pixmap(32, 32));
    systraybox =
        ui::Named(new QCheckBox(QStringLiteral("System Tray Shortcut"), Panel2), "systraybox");
    systraybox->setGeometry(63, 22, 124, 17);
    desktopbox = ui::Named(new QCheckBox(QStringLiteral("Desktop Shortcut"), Panel2), "desktopbox");
    desktopbox->setGeometry(63, 43, 104, 17);
    startmenubox =
        ui::Named(new QCheckBox(QStringLiteral("Start Menu Shortcut"), Panel2), "startmenubox");
    startmenubox->setGeometry(63, 64, 120, 17);

    savebtn = ui::Named(new QPushButton(QStringLiteral("&Save"), this), "savebtn");
    savebtn->setGeometry(105, 208, 75, 20);
    savebtn->setAutoDefault(false);
    cancelbtn = ui::Named(new QPushButton(QStringLiteral("&Cancel"), this), "cancelbtn");
    cancelbtn->setGeometry(183, 208, 75, 20);
    cancelbtn->setAutoDefault(false);
    connect(savebtn, &QPushButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { savebtnClick(); }); });
    connect(cancelbtn, &QPushButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { cancelbtnClick(); }); });

    // Made last, so it goes after the controls that use it.
    auto* indicators = new DesignedIndicatorStyle;
    indicators->setParent(this);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             autoconvertbox, localdialbox, minimizeaction, closeaction, noneaction, systraybox,
             desktopbox, startmenubox})
        b->setStyle(indicators);
    // Nothing stands right of a check box: one whose text runs longer than
    // its designed width takes the room it needs.
    for (QCheckBox* box : {autoconvertbox, localdialbox, systraybox, desktopbox, startmenubox})
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());

    for (QCheckBox* box : {autoconvertbox, localdialbox})
        connect(box, &QCheckBox::toggled, this, [this] { TakeControls(); });
    for (QRadioButton* b : {minimizeaction, closeaction, noneaction})
        connect(b, &QRadioButton::toggled, this, [this] { TakeControls(); });
}

void PreferencesDialog::Bind(prefs::Preferences& settings, std::string appDir,
                             std::string programDir) {
    settings_ = &settings;
    appDir_ = std::move(appDir);
    programDir_ = std::move(programDir);
    file_ = prefs::PreferencesPath(appDir_);
    ShowSettings();
}

void PreferencesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::Guarded(desktop_, [this] { FormActivate(); });
}

void PreferencesDialog::keyPressEvent(QKeyEvent* event) {
    // Escape does nothing here; Enter presses only the button that has the
    // focus, as everywhere (neither button is the default).
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PreferencesDialog::reject() {
    // Closed by the window system: as Cancel.
    cancelbtnClick();
}

void PreferencesDialog::FormActivate() {
    if (!settings_)
        return;
    try {
        prefs::LoadPreferences(file_, *settings_, platform::CanCreateFilesIn(appDir_));
    } catch (...) {
        // What was read before the error stays in force, and is shown.
        ShowSettings();
        throw;
    }
    ShowSettings();
    ShowShortcutState();
}

void PreferencesDialog::savebtnClick() {
    ApplyShortcutChoices();
    // The file is written before the dialog closes, so a failure leaves the
    // dialog open with the choices still in it.
    if (settings_)
        prefs::SavePreferences(file_, *settings_);
    done(ui::mrOk);
}

void PreferencesDialog::cancelbtnClick() {
    done(ui::mrCancel);
}

// The box of each shortcut row, in the order of the rows.
std::array<QCheckBox*, 3> PreferencesDialog::ShortcutBoxes() const {
    return {startmenubox, desktopbox, systraybox};
}

// Each box shows whether its shortcut is on disk; a shortcut whose folder the
// desktop keeps none of shows as missing.
void PreferencesDialog::ShowShortcutState() {
    const std::array<QCheckBox*, 3> boxes = ShortcutBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const prefs::ShortcutRow& row = prefs::ShortcutRows[i];
        const std::string folder = prefs::ShellFolderPath(desktop_, row.folder);
        boxes[i]->setChecked(!folder.empty() && platform::FileExists(folder + row.fileName));
    }
}

// The shortcuts made or removed to match the boxes, in the order Start Menu,
// Desktop, System Tray. A shortcut already there is not rewritten; the tray
// companion starts only when its shortcut is made, and is asked to end on
// every save with its box unchecked. Failures go unreported: the next
// opening shows the shortcuts as they are on disk.
void PreferencesDialog::ApplyShortcutChoices() {
    const std::array<QCheckBox*, 3> boxes = ShortcutBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const prefs::ShortcutRow& row = prefs::ShortcutRows[i];
        const std::string folder = prefs::ShellFolderPath(desktop_, row.folder);
        const std::string link = folder + row.fileName;
        if (boxes[i]->isChecked()) {
            // A shortcut is never put where the desktop keeps no folder.
            if (folder.empty() || platform::FileExists(link))
                continue;
            if (prefs::CreateShortcut(link, programDir_ + row.target) && row.companion)
                prefs::StartTrayCompanion(desktop_, programDir_);
        } else {
            if (!folder.empty() && platform::FileExists(link))
                prefs::DeleteShortcut(link, programDir_ + row.target);
            if (row.companion)
                prefs::StopTrayCompanion(desktop_);
        }
    }
}

void PreferencesDialog::TakeControls() {
    if (!settings_)
        return;
    prefs::Preferences& p = *settings_;
    p.AutoConvert = autoconvertbox->isChecked();
    p.LocalDial = localdialbox->isChecked();
    if (minimizeaction->isChecked())
        p.EscapeAction = prefs::EscapeKeyAction::Minimize;
    else if (noneaction->isChecked())
        p.EscapeAction = prefs::EscapeKeyAction::None;
    else
        p.EscapeAction = prefs::EscapeKeyAction::Close;
}

void PreferencesDialog::ShowSettings() {
    if (!settings_)
        return;
    const prefs::Preferences p = *settings_;
    autoconvertbox->setChecked(p.AutoConvert);
    localdialbox->setChecked(p.LocalDial);
    switch (p.EscapeAction) {
    case prefs::EscapeKeyAction::Minimize:
        minimizeaction->setChecked(true);
        break;
    case prefs::EscapeKeyAction::None:
        noneaction->setChecked(true);
        break;
    case prefs::EscapeKeyAction::Close:
        closeaction->setChecked(true);
        break;
    }
}
