/*
 * Builds the name and location panel and runs it modally. Ask fills the edits and waits; the OK
 * button runs the checks, then the Accept hook, and closes the dialog only if both pass, after
 * which Ask reads the edits back. A derived class adds its controls to Panel1 in its constructor
 * and does its own work in Accept, where it may still change the texts that Ask will return.
 */
#include "catalogue/forms/listentrydialog.h"

#include "catalogue/forms/dialoglook.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "shared/codepage.h"
#include "shared/constants.h"
#include "shared/strings.h"
#include "ui/toolkit.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace catalogue::forms {

namespace {

// listnameKeyPress: a typed "&" is dropped, and nothing more is typed once
// the name holds ListNameTypedLimit characters. Texts set by the program or
// pasted in are not filtered.
class ListnameKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Arrow keys, Backspace and shortcuts such as Ctrl+V carry no printable text, so they pass
        // even when the name is full.
        if (!edit || typed.isEmpty() || !typed.at(0).isPrint())
            return false;
        if (typed == QStringLiteral("&"))
            return true;
        // Selected text is about to be replaced, so it does not count. With 50 characters and 3
        // selected, 47 + 1 = 48 passes; with none selected, 50 + 1 = 51 is dropped.
        const int kept = edit->text().size() - edit->selectedText().size();
        return kept + typed.size() > ListNameTypedLimit;
    }
};

} // namespace

ListEntryDialog::ListEntryDialog(platform::Desktop& desktop, QWidget* parent, const Layout& layout)
    : QDialog(parent), desktop_(desktop) {
    SetupListDialog(this, layout.caption, layout.width, layout.height);
    Panel1 = ui::Named(LoweredPanel(this, 2, 1, 353, layout.panelHeight), "Panel1");
    DialogLabel(Panel1, QStringLiteral("List Name:"), 6, 9);
    listname = ui::Named(new QLineEdit(Panel1), "listname");
    listname->setGeometry(60, 6, 225, 21);
    // The edit is the filter's parent, so the filter is freed with it.
    listname->installEventFilter(new ListnameKeyFilter(listname));
    ui::TakeNoLineBreaks(listname);
    ui::TakeOnlyCodePage(listname, desktop_);
    DialogLabel(Panel1, QStringLiteral("Location:"), 6, 35);
    listlocation = ui::Named(new QLineEdit(Panel1), "listlocation");
    listlocation->setGeometry(55, 32, 231, 21);
    ui::TakeNoLineBreaks(listlocation);
    ui::TakeOnlyCodePage(listlocation, desktop_);
    Browsebtn =
        ui::Named(DialogButton(Panel1, QStringLiteral("&Browse"), 290, 10, 58, 39), "Browsebtn");
    installbtn = ui::Named(DialogButton(this, layout.okCaption, 101, layout.buttonsTop, 75, 21),
                           "installbtn");
    cancelbtn = ui::Named(
        DialogButton(this, QStringLiteral("&Cancel"), 180, layout.buttonsTop, 75, 21), "cancelbtn");
    firstFocus_ = listname;

    connect(Browsebtn, &QPushButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { BrowsebtnClick(); }); });
    connect(installbtn, &QPushButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { installbtnClick(); }); });
    connect(cancelbtn, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
}

std::optional<CatalogueEntry> ListEntryDialog::Ask(const CatalogueEntry& entry,
                                                   const std::string& appDir, QWidget* owner) {
    // Browse and Accept read the folder while exec runs, so it must be set first.
    appDir_ = appDir;
    listname->setText(ui::FromBytes(entry.name));
    listlocation->setText(ui::FromBytes(entry.location));
    ui::CentreOver(this, owner ? owner : parentWidget());
    if (exec() != ui::mrOk)
        return std::nullopt;
    // The texts are read after exec, so a location that Accept has replaced is the one returned.
    return CatalogueEntry{ui::ToBytes(listname->text()), ui::ToBytes(listlocation->text())};
}

void ListEntryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Done at each showing, so a dialog that is asked again does not start where the focus was
    // last left.
    firstFocus_->setFocus();
}

void ListEntryDialog::reject() {
    // Escape ends here too, and so gives Ask the same result as the Cancel button.
    done(ui::mrCancel);
}

void ListEntryDialog::BrowsebtnClick() {
    const std::string chosen = desktop_.ChooseListFile(appDir_);
    if (chosen.empty())
        return;
    const std::string file = FileNamePart(chosen);
    // "notes.txt" gives "notes". A file name of four characters or fewer gives an empty list name,
    // which installbtnClick refuses until the user types one.
    listname->setText(ui::FromBytes(file.size() > 4 ? file.substr(0, file.size() - 4) : ""));
    listlocation->setText(ui::FromBytes(chosen));
}

bool ListEntryDialog::Refuse(const std::string& message, QLineEdit* edit) {
    desktop_.ShowMessage(message);
    edit->selectAll();
    edit->setFocus();
    return false;
}

void ListEntryDialog::installbtnClick() {
    // A text the code page cannot hold is refused, never stored altered.
    if (!ui::ToBytesChecked(listlocation->text())) {
        Refuse(shared::CannotHold("The location"), listlocation);
        return;
    }
    if (!ui::ToBytesChecked(listname->text())) {
        Refuse(shared::CannotHold("The list name"), listname);
        return;
    }
    // The code page checks come first because this test and the later ones work on the converted
    // bytes.
    if (!platform::FileExists(ui::ToBytes(listlocation->text()))) {
        Refuse(shared::msg::FileNameInvalid, listlocation);
        return;
    }
    // Trimming serves this test alone: a name of blanks fails, while " A" is returned with its
    // blank.
    if (shared::IsTrimmedEmpty(ui::ToBytes(listname->text()))) {
        Refuse(shared::msg::ListNameRequired, listname);
        return;
    }
    if (Accept())
        done(ui::mrOk);
}

std::string FileNamePart(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace catalogue::forms
