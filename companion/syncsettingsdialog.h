// Sync Settings: for each list of the catalogue, the address book it syncs
// with, the user name, the password (kept in the desktop's secret service,
// never in a file) and how often the companion syncs it.
#pragma once

#include "sync/syncsettings.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class SyncSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // lists: the catalogue's entries as (name, location) in the code page.
    SyncSettingsDialog(const std::vector<std::pair<std::string, std::string>>& lists,
                       std::vector<listsync::ListSyncSettings> settings, QWidget* parent = nullptr);

    // The settings as the dialog leaves them, one for each list with an
    // address.
    std::vector<listsync::ListSyncSettings> Settings() const;

    // Keeps the settings in their file and the passwords typed in the
    // secret service; false (with the reason shown) when one could not be
    // kept.
    bool Keep(const std::string& settingsPath);

private:
    void Show(int row);
    void Take();
    void okbtnClick();

    std::vector<std::pair<std::string, std::string>> lists_;
    std::vector<listsync::ListSyncSettings> settings_; // one a list, in list order
    std::vector<QString> passwords_;                   // typed, one a list
    int shown_ = -1;
    QListWidget* listlist = nullptr;
    QLineEdit* urledit = nullptr;
    QLineEdit* useredit = nullptr;
    QLineEdit* passwordedit = nullptr;
    QComboBox* intervalbox = nullptr;
    QPushButton* okbtn = nullptr;
    QPushButton* cancelbtn = nullptr;
};
