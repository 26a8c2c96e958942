// What the Add Listing and Edit Listing dialogs share: the panel of eight
// captioned fields, Save and Cancel, the Enter moves between fields and the
// formatting of the phone and fax numbers when they are left.
#pragma once

#include "store/listformat.h"
#include "ui/limitedmemo.h"

#include <QDialog>
#include <QPlainTextEdit>

#include <functional>
#include <optional>
#include <string>

class QFrame;
class QLineEdit;
class QPushButton;

namespace platform {
class Desktop;
}

using ui::LimitedMemo;

class ListingDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog modally over its owner with these fields, the name's
    // whole text selected when selectName is set. The fields as the dialog
    // holds them (not trimmed) after Save, nothing after Cancel.
    std::optional<store::ListingFields> Ask(const store::ListingFields& fields, bool selectName);

    // The field whose control has the focus when the dialog opens.
    void SetActiveControl(store::Field f);

    // The auto-convert setting, read each time a phone or fax field is left.
    std::function<bool()> AutoConvert = [] { return true; };

    // The text of one field as bytes of the code page, exactly as the dialog
    // holds it (not trimmed); a line break of a memo is CR LF.
    std::string Text(store::Field f) const;
    void SetText(store::Field f, const std::string& bytes);
    // All eight texts, in record order.
    store::ListingFields Texts() const;
    void SetTexts(const store::ListingFields& texts);

protected:
    ListingDialog(platform::Desktop& desktop, QWidget* parent, const QString& caption,
                  int clientWidth);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

    // Enter in a single-line field moves to the next field; true when the
    // key was taken.
    bool rnameKeyPress(QKeyEvent* e);
    bool rtypeKeyPress(QKeyEvent* e);
    bool rphoneKeyPress(QKeyEvent* e);
    bool rfaxKeyPress(QKeyEvent* e);
    bool rsiteKeyPress(QKeyEvent* e);
    bool remailKeyPress(QKeyEvent* e);

private:
    // The control that holds a listing field.
    QWidget* FieldControl(store::Field f) const;
    void savebtnClick();
    void cancelbtnClick();
    void rphoneExit();
    void rfaxExit();

    platform::Desktop& desktop_;
    QFrame* Panel1 = nullptr;
    QLineEdit* rname = nullptr;
    QLineEdit* rtype = nullptr;
    QLineEdit* rphone = nullptr;
    QLineEdit* rfax = nullptr;
    LimitedMemo* raddress = nullptr;
    QLineEdit* rsite = nullptr;
    QLineEdit* remail = nullptr;
    LimitedMemo* rnotes = nullptr;
    QPushButton* savebtn = nullptr;
    QPushButton* cancelbtn = nullptr;
    // The control that has the focus when the dialog opens.
    QWidget* ActiveControl = nullptr;
};

// The Add Listing dialog.
class AddListingDialog : public ListingDialog {
    Q_OBJECT
public:
    explicit AddListingDialog(platform::Desktop& desktop, QWidget* parent = nullptr);
};

// The Edit Listing dialog. It opens in the name field, or in the notes field
// when its opener makes rnotes the ActiveControl for that opening.
class EditListingDialog : public ListingDialog {
    Q_OBJECT
public:
    explicit EditListingDialog(platform::Desktop& desktop, QWidget* parent = nullptr);
};
