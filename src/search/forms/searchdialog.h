// The Advanced Search dialog: up to eight criteria, one a field of a
// listing, that every match must hold together.
#pragma once

#include "search/forms/searchform.h"

#include <QString>

#include <optional>
#include <string>

class QFrame;
class QLabel;
class QLineEdit;

namespace ui {
class LimitedMemo;
}

class SearchDialog : public SearchForm {
    Q_OBJECT
public:
    explicit SearchDialog(platform::Desktop& desktop, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void searchbtnClick();
    void closebtnClick() override;
    void rphoneExit();
    void rfaxExit();
    // The control of a listing field's criterion.
    QWidget* CriterionControl(store::Field f) const;
    // Its text as the search compares it; nothing when it holds a character
    // the code page cannot hold.
    std::optional<std::string> CriterionText(store::Field f) const;
    bool InUse(store::Field f) const;
    // The texts of the criteria now; one that the code page cannot hold ends
    // the search with the message that says so.
    search::CriterionTexts Criteria() const;
    // The input that reaches the dialog while it searches: the criteria and
    // the result list.
    bool LetThrough(QObject* target, QEvent* event) const;

    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLineEdit* rname = nullptr;
    QLineEdit* rtype = nullptr;
    QLineEdit* rphone = nullptr;
    QLineEdit* rfax = nullptr;
    ui::LimitedMemo* raddress = nullptr;
    QLineEdit* rsite = nullptr;
    QLineEdit* remail = nullptr;
    ui::LimitedMemo* rnotes = nullptr;
    QLabel* resultslabel = nullptr;
    QPushButton* searchbtn = nullptr;
    QPushButton* closebtn = nullptr;
};
