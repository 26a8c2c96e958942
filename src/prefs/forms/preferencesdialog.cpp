#include "prefs/forms/preferencesdialog.h"

#include "ui/formparts.h"
#include "ui/pictures.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

QLabel* TextLabel(QWidget* parent, int x, int y, const char* text) {
    return ui::CaptionLabel(parent, QString::fromUtf8(text), x, y);
}

} // namespace

PreferencesDialog::PreferencesDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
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

    for (QCheckBox* box : {autoconvertbox, localdialbox})
        connect(box, &QCheckBox::toggled, this, [this] { TakeControls(); });
    for (QRadioButton* b : {minimizeaction, closeaction, noneaction})
        connect(b, &QRadioButton::toggled, this, [this] { TakeControls(); });
}

void PreferencesDialog::Bind(prefs::Preferences& settings) {
    settings_ = &settings;
    ShowSettings();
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
