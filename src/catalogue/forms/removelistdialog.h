// The Remove List dialog: asks before a list leaves the catalogue, and whether
// its file goes too.
#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

class RemoveListDialog : public QDialog {
    Q_OBJECT
public:
    explicit RemoveListDialog(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* mymessage;
    QCheckBox* FileCheckBox;
    QPushButton* YesBtn;
    QPushButton* NoBtn;

protected:
    void reject() override;
};
