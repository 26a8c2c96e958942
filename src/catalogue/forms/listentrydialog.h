// What Install New List and Edit List Properties share: a panel with the list
// name and location edits and the Browse button, the key filter of the list
// name, the choice of a list file, the checks before the dialog closes with
// OK, and its two buttons.
#pragma once

#include "catalogue/cataloguefile.h"

#include <QDialog>

#include <optional>
#include <string>

class QFrame;
class QLineEdit;
class QPushButton;

namespace platform {
class Desktop;
}

namespace catalogue::forms {

// At most this many characters can be typed into a list name.
inline constexpr int ListNameTypedLimit = 50;

class ListEntryDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog modally over its owner (the window given, else its
    // parent) with the entry in its edits; Browse starts in appDir. The
    // entry as the dialog leaves it when it closes with OK (the name
    // untrimmed), nothing when it is cancelled.
    std::optional<CatalogueEntry> Ask(const CatalogueEntry& entry, const std::string& appDir,
                                      QWidget* owner = nullptr);

protected:
    struct Layout {
        QString caption;
        int width, height; // the client area
        int panelHeight;
        QString okCaption;
        int buttonsTop;
    };
    ListEntryDialog(platform::Desktop& desktop, QWidget* parent, const Layout& layout);

    // What the dialog does once the checks have passed, before it closes
    // with OK; false keeps it open.
    virtual bool Accept() { return true; }

    void showEvent(QShowEvent* event) override;
    void reject() override;

    platform::Desktop& desktop_;
    std::string appDir_;
    QFrame* Panel1;
    QLineEdit* listname;
    QLineEdit* listlocation;
    QPushButton* Browsebtn;
    QPushButton* installbtn;
    QPushButton* cancelbtn;
    // The control that has the focus when the dialog opens.
    QWidget* firstFocus_;

private:
    void BrowsebtnClick();
    void installbtnClick();
    // On a failed check: its message, the edit's whole text selected and
    // the focus in it.
    bool Refuse(const std::string& message, QLineEdit* edit);
};

// The part of a path after its last "/" (all of it when it has none).
std::string FileNamePart(const std::string& path);

} // namespace catalogue::forms
