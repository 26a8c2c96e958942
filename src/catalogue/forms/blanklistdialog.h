// The New Blank List dialog: creates an empty list file under a given name.
#pragma once

#include <QDialog>

class QFrame;
class QLineEdit;
class QPushButton;

namespace platform {
class Desktop;
}

class BlankListDialog : public QDialog {
    Q_OBJECT
public:
    explicit BlankListDialog(platform::Desktop& desktop, QWidget* parent = nullptr);

    QFrame* Panel1;
    QLineEdit* listname;
    QLineEdit* filename;
    QPushButton* okbtn;
    QPushButton* cancelbtn;

    void okbtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    platform::Desktop& desktop_;
};
