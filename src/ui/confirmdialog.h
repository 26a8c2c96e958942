// The confirmation dialog "Are you sure?" with Yes and No.
#pragma once

#include <QDialog>

#include <string>

class QFrame;
class QLabel;
class QPushButton;

class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConfirmDialog(QWidget* parent = nullptr);

    // Shows the question modally over the dialog's owner; true for Yes.
    bool Ask(const std::string& question);

protected:
    void reject() override;

private:
    QFrame* Panel1 = nullptr;
    QLabel* yesnomessage = nullptr;
    QPushButton* yesbtn = nullptr;
    QPushButton* nobtn = nullptr;
};
