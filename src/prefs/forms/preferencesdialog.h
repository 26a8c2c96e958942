// The Preferences dialog: the three settings and the shortcut choices.
// Opening it loads Pref.dat; Save writes it. Neither Enter nor Escape
// closes it: only Save and Cancel do.
#pragma once

#include "prefs/preffile.h"

#include <QDialog>

#include <array>

#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace platform {
class Desktop;
}

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesDialog(platform::Desktop& desktop, QWidget* parent = nullptr);

    // The settings the dialog shows and edits, and their file (Pref.dat in
    // appDir): each change of a control changes them at once, so a changed
    // setting is in force from then on, saved or not. The shortcuts name the
    // programs of programDir.
    void Bind(prefs::Preferences& settings, std::string appDir, std::string programDir);
    // Sets the controls to the settings (after they were loaded).
    void ShowSettings();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void TakeControls();
    // Each opening: the saved settings, then the state of the shortcuts.
    void FormActivate();
    void savebtnClick();
    void cancelbtnClick();
    void ShowShortcutState();
    void ApplyShortcutChoices();
    std::array<QCheckBox*, 3> ShortcutBoxes() const;

    platform::Desktop& desktop_;
    prefs::Preferences* settings_ = nullptr;
    std::string appDir_;
    std::string programDir_;
    std::string file_;
    QFrame* Panel1 = nullptr;
    QCheckBox* autoconvertbox = nullptr;
    QLabel* Label12 = nullptr;
    QCheckBox* localdialbox = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label11 = nullptr;
    QRadioButton* minimizeaction = nullptr;
    QRadioButton* closeaction = nullptr;
    QRadioButton* noneaction = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
    QCheckBox* systraybox = nullptr;
    QCheckBox* desktopbox = nullptr;
    QCheckBox* startmenubox = nullptr;
    QPushButton* savebtn = nullptr;
    QPushButton* cancelbtn = nullptr;
};
