// The confirmation dialog with Yes and No. The caller sets the question in
// yesnomessage and acts on the answer Yes.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConfirmDialog(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* yesnomessage = nullptr;
    QPushButton* yesbtn = nullptr;
    QPushButton* nobtn = nullptr;

protected:
    void reject() override;
};
