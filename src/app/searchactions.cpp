// The Search popup's two items: Advanced Search and Reverse Look-up. Each
// opens its dialog over the main window for the current list and, when a
// result was chosen, makes it the current listing.
#include "app/phonebookwindow.h"

#include "platform/desktop.h"
#include "search/forms/reverselookupdialog.h"
#include "search/forms/searchdialog.h"
#include "shared/error.h"
#include "ui/toolkit.h"

void PhoneBookWindow::AdvancedSearch1Click() {
    const std::optional<int32_t> chosen =
        dialogs_.search->Ask(session_.ListFile(), session_.State.ListingCount);
    ShowSearchResult(chosen, dialogs_.search->ChosenRecord());
}

void PhoneBookWindow::ReverseLookup1Click() {
    const std::optional<int32_t> chosen =
        dialogs_.reverse->Ask(session_.ListFile(), session_.State.ListingCount);
    ShowSearchResult(chosen, dialogs_.reverse->ChosenRecord());
}

void PhoneBookWindow::ShowSearchResult(std::optional<int32_t> chosen, const std::string& found) {
    // The chosen listing goes to the first row of the name list, or lower
    // when the window fill moves the window up near the end of the list.
    try {
        session_.ShowChosen(chosen, found);
    } catch (const shared::Error& e) {
        if (e.Kind() != shared::ErrorKind::Changed)
            throw;
        desktop_.ShowMessage(e.what());
    }
    ResidentName->setFocus();
    UpdateNameWindow();
    ShowCard(session_.State.CurrentIndex);
}
