// The Install New List dialog: names a list file and, unless only a link is
// wanted, copies it into the application folder.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace platform {
class Desktop;
}

class InstallListDialog : public QDialog {
    Q_OBJECT
public:
    explicit InstallListDialog(platform::Desktop& desktop, QWidget* parent = nullptr);

    // The folder that Browse starts in and that a copy goes to.
    void SetAppDir(const std::string& appDir) { appDir_ = appDir; }

    QFrame* Panel1;
    QLineEdit* listname;
    QLineEdit* listlocation;
    QPushButton* Browsebtn;
    QCheckBox* linkonly;
    QPushButton* installbtn;
    QPushButton* cancelbtn;

    void BrowsebtnClick();
    void installbtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    // Copies the chosen file into the application folder; false (after its
    // message) when the copy failed.
    bool CopyIntoAppDir();

    std::string appDir_;
    platform::Desktop& desktop_;
};
