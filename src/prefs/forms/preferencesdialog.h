// The Preferences dialog: the three settings and the shortcut choices.
#pragma once

#include "prefs/preffile.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesDialog(QWidget* parent = nullptr);

    // The settings the dialog shows and edits: each change of a control
    // changes them at once, so a changed setting is in force from then on.
    void Bind(prefs::Preferences& settings);
    // Sets the controls to the settings (after they were loaded).
    void ShowSettings();

private:
    void TakeControls();

    prefs::Preferences* settings_ = nullptr;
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
