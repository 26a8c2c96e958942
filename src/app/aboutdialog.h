// The About window: the maker's page with its picture, its thanks and its
// signature, and the Close button.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

protected:
    void reject() override;

private:
    void closebtnClick();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr; // the thanks
    QLabel* Label2 = nullptr; // the signature
    QPushButton* closebtn = nullptr;
};
