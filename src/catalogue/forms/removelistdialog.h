// The Remove List dialog: asks before a list leaves the catalogue, and whether
// its file goes too.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

class RemoveListDialog : public QDialog {
    Q_OBJECT
public:
    explicit RemoveListDialog(QWidget* parent = nullptr);

    struct Answer {
        bool yes = false;
        bool deleteFile = false; // the state of FileCheckBox, which it keeps
    };
    // Shows the question modally over the dialog's owner.
    Answer Ask(const std::string& question);

protected:
    void reject() override;

private:
    QFrame* Panel1;
    QLabel* mymessage;
    QCheckBox* FileCheckBox;
    QPushButton* YesBtn;
    QPushButton* NoBtn;
};
