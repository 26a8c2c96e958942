// The Reverse Look-up dialog: every listing whose phone number holds the
// typed text.
#pragma once

#include "search/forms/searchform.h"

class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;

class ReverseLookupDialog : public SearchForm {
    Q_OBJECT
public:
    explicit ReverseLookupDialog(platform::Desktop& desktop, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void searchbtnClick();
    void closebtnClick() override;
    // Enter; true when the key was taken.
    bool rphoneKeyPress(QKeyEvent* e);
    void rphoneExit();
    // The typed text; one the code page cannot hold ends the search with the
    // message that says so.
    std::string Query() const;

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* rphone = nullptr;
    QPushButton* searchbtn = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* closebtn = nullptr;
};
