// The actions on the listing the card shows (dial, mail, website, notes),
// the Support popup (About, the maker's home page and e-mail) and the
// Preferences item of the Options popup. Each works on the card's texts as
// they are shown and hands its request to the desktop, which reports
// nothing back.
#include "app/phonebookwindow.h"

#include "app/aboutdialog.h"
#include "app/clicklabel.h"
#include "app/listingdialog.h"
#include "app/makerinfo.h"
#include "platform/desktop.h"
#include "prefs/forms/preferencesdialog.h"
#include "shared/strings.h"
#include "ui/toolkit.h"

#include <QLabel>

#include <string>

namespace {

const char* const CallApplication = "Auto-Dial";
const char* const CallComment = "ViradEved Quillon";
const char* const MailPrefix = "mailto: ";
// Local dialing keeps the last characters of the number: the local part of
// the formatted numbers.
constexpr std::size_t LocalDialLength = 8;

std::string Shown(const QLabel* label) {
    return ui::ToBytes(label->text());
}

} // namespace

void PhoneBookWindow::DialMenuClick() {
    ui::RunPendingMessages();
    const std::string phone = Shown(detailsrphone);
    const std::string number =
        Preferences.LocalDial ? shared::RightChars(phone, LocalDialLength) : phone;
    desktop_.RequestCall(number, CallApplication, Shown(detailsrname), CallComment);
}

void PhoneBookWindow::detailsremailClick() {
    const std::string email = Shown(detailsremail);
    if (shared::IsTrimmedEmpty(email))
        return;
    desktop_.OpenAddress(MailPrefix + email);
}

void PhoneBookWindow::detailsrsiteClick() {
    const std::string site = Shown(detailsrsite);
    if (shared::IsTrimmedEmpty(site))
        return;
    // As shown: the desktop decides how a bare address opens.
    desktop_.OpenAddress(site);
}

void PhoneBookWindow::detailsrnotesClick() {
    // The Edit command as its button runs it, even while the button is
    // disabled, with the cursor in the notes for this one opening.
    EditListingDialog* edit = dialogs_.edit;
    struct NameAgain {
        EditListingDialog* dialog;
        ~NameAgain() { dialog->SetActiveControl(store::Name); }
    } nameAgain{edit};
    edit->SetActiveControl(store::Notes);
    editbtnClick();
}

void PhoneBookWindow::HelpMe1Click() {
    AboutDialog* about = dialogs_.about;
    ui::CentreOver(about, this);
    about->exec();
}

void PhoneBookWindow::homepage1Click() {
    desktop_.OpenAddress(maker::MakerHomePage);
}

void PhoneBookWindow::EMail1Click() {
    desktop_.OpenAddress(MailPrefix + std::string(maker::MakerEmail));
}

void PhoneBookWindow::MenuItem3Click() {
    // The dialog loads Pref.dat when it opens and writes it on Save.
    PreferencesDialog* prefform = dialogs_.preferences;
    ui::CentreOver(prefform, this);
    prefform->exec();
}
