// The Search popup's two items: Advanced Search and Reverse Look-up. Each
// opens its dialog over the main window for the current list and, when a
// result was chosen, makes it the current listing.
#include "app/phonebookwindow.h"

#include "search/forms/reverselookupdialog.h"
#include "search/forms/searchdialog.h"
#include "ui/toolkit.h"

void PhoneBookWindow::AdvancedSearch1Click() {
    ShowSearchResult(dialogs_.search->Ask(session_.ListFile(), session_.State.ListingCount));
}

void PhoneBookWindow::ReverseLookup1Click() {
    ShowSearchResult(dialogs_.reverse->Ask(session_.ListFile(), session_.State.ListingCount));
}

void PhoneBookWindow::ShowSearchResult(std::optional<int32_t> chosen) {
    // The chosen listing goes to the first row of the name list, or lower
    // when the window fill moves the window up near the end of the list.
    session_.ShowChosen(chosen);
    ResidentName->setFocus();
    UpdateNameWindow();
    ShowCard(session_.State.CurrentIndex);
}
