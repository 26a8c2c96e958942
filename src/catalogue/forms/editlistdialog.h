// The Edit List Properties dialog: changes a list's name and location.
#pragma once

#include <QDialog>

#include <string>

class QFrame;
class QLineEdit;
class QPushButton;

namespace platform {
class Desktop;
}

class EditListDialog : public QDialog {
    Q_OBJECT
public:
    explicit EditListDialog(platform::Desktop& desktop, QWidget* parent = nullptr);

    // The folder that Browse starts in.
    void SetAppDir(const std::string& appDir) { appDir_ = appDir; }

    QFrame* Panel1;
    QLineEdit* listname;
    QLineEdit* listlocation;
    QPushButton* Browsebtn;
    QPushButton* installbtn;
    QPushButton* cancelbtn;

    void BrowsebtnClick();
    void installbtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    std::string appDir_;
    platform::Desktop& desktop_;
};
