// The listing commands of the main window (add, edit, delete) and the
// Manage Lists item of the Options popup.
#include "app/phonebookwindow.h"

#include "app/listingdialog.h"
#include "catalogue/forms/managelistsdialog.h"
#include "platform/desktop.h"
#include "shared/constants.h"
#include "store/listformat.h"
#include "ui/busyscope.h"
#include "ui/confirmdialog.h"
#include "ui/toolkit.h"

#include <QListWidget>

#include <exception>
#include <functional>
#include <optional>

namespace {

QString Text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

} // namespace

// Empties the list widget together with the session's window, so no stale rows stay on screen
// while a command changes the file.
void PhoneBookWindow::EmptyNameList() {
    ResidentList->clear();
    session_.ForgetWindow();
}

// Add, edit and delete may fail after the name list was emptied, so the refill here is the forced
// one. The count hint is rebuilt only when the resync returns true. An exception from these steps
// is not caught here and goes on to the caller's ui::Guarded.
void PhoneBookWindow::RestoreAfterFailure() {
    if (session_.ResyncWithFile())
        SetCountHint();
    RefillNameWindow();
    ShowCard(session_.State.CurrentIndex);
}

// Call this only after the write has succeeded. Only exceptions derived from std::exception are
// absorbed; others pass through.
void PhoneBookWindow::ShowChanged(const std::function<void()>& show) {
    try {
        show();
    } catch (const std::exception&) {
        // The change landed; a read after it that fails (another program
        // changed the list again) is no failure of the command: the window
        // reads the list anew at its next look.
        session_.LookAgain();
    }
}

// The name the session returns is set with the program-change flag raised, so LookupTypedName
// returns at once instead of searching for it. Selecting it all lets the next typed character
// replace it.
void PhoneBookWindow::Reposition(const std::string& record) {
    SetResidentNameQuietly(ui::FromBytes(session_.Reposition(record)));
    ResidentName->selectAll();
}

void PhoneBookWindow::MenuItem1Click() {
    ManageListsDialog* manage = dialogs_.manage;
    // The callback runs FormCreate again: with AppDir already set it skips the choice of folders,
    // reads the catalogue anew and opens its first list.
    manage->SetHost(AppDir, this, [this] {
        session_.GoToStart();
        FormCreate();
    });
    manage->OpenFrom(this);
}

void PhoneBookWindow::addbtnClick() {
    ui::Guarded(desktop_, [this] {
        // Declared outside the try so that the handler can end the busy state itself, before it
        // repaints and refills.
        std::optional<ui::BusyScope> busy;
        std::string record;
        try {
            // The dialog opens with what the name edit holds, all selected.
            store::ListingFields typed;
            typed.values[store::Name] = ui::ToBytes(ResidentName->text());
            const std::optional<store::ListingFields> fields = dialogs_.add->Ask(typed, true);
            ResidentName->setFocus();
            if (!fields)
                return;

            record = store::BuildPlainRecord(*fields, 1);
            // The list is emptied only once the dialog was accepted and the record built, so a
            // cancelled add leaves the rows as they were.
            EmptyNameList();
            busy.emplace(busypanel, Text(shared::msg::AddingBusy));
            session_.Add(record, ListVisibleRows());
        } catch (const std::exception& e) {
            ShowFailure(shared::msg::ErrorAdding, e);
            busy.reset();
            repaint();
            RestoreAfterFailure();
            return;
        }
        SetCountHint();
        busy->End();
        repaint();
        ShowChanged([&] {
            Reposition(record);
            RefillNameWindow();
            ShowCard(session_.State.CurrentIndex);
        });
    });
}

// The work receives an empty busy scope and fills it only after the user has agreed, so a
// cancelled dialog never shows the busy panel. Being a template defined in this source file, it
// can be used with lambdas only here.
template <class Work>
void PhoneBookWindow::RunOnCurrentListing(const char* noListing, const char* failed,
                                          bool repaintAfterFailure, Work work) {
    ui::Guarded(desktop_, [&] {
        const shared::BrowserState& s = session_.State;
        // Both tests are needed: a list of 3 listings with CurrentIndex -1 has none to work on and
        // gets the same message as an empty list.
        if (s.ListingCount == 0 || s.CurrentIndex < 0) {
            desktop_.ShowMessage(noListing);
            ResidentName->setFocus();
            return;
        }
        std::optional<ui::BusyScope> busy;
        try {
            work(busy);
        } catch (const std::exception& e) {
            ShowFailure(failed, e);
            busy.reset();
            RestoreAfterFailure();
            if (repaintAfterFailure)
                repaint();
        }
    });
}

void PhoneBookWindow::editbtnClick() {
    RunOnCurrentListing(shared::msg::NoListingToEdit, shared::msg::ErrorEditing, true,
                        [this](std::optional<ui::BusyScope>& busy) {
                            const store::ListingFields fields = session_.ReadForEdit();
                            const std::string oldName = fields.values[store::Name];
                            const std::optional<store::ListingFields> edited =
                                dialogs_.edit->Ask(fields, false);
                            ResidentName->setFocus();
                            if (!edited)
                                return;

                            const std::string record = store::BuildPlainRecord(*edited, 2);
                            // The name as the dialog holds it, not trimmed.
                            if (oldName != edited->values[store::Name]) {
                                // Any difference in bytes counts as a new name: "Smith" to "smith"
                                // comes here, while a changed phone number alone takes the Rewrite
                                // branch, with no emptied list or busy panel.
                                EmptyNameList();
                                busy.emplace(busypanel, Text(shared::msg::EditingBusy));
                                if (session_.Replace(record, ListVisibleRows()))
                                    SetCountHint();
                                busy->End();
                                repaint();
                                ShowChanged([&] { Reposition(record); });
                            } else {
                                session_.Rewrite(record);
                            }
                            // Kept apart from the Reposition above, so that a failure there does
                            // not skip the refill and the card. Both branches need this step.
                            ShowChanged([&] {
                                RefillNameWindow();
                                ShowCard(session_.State.CurrentIndex);
                            });
                        });
}

void PhoneBookWindow::deletebtnClick() {
    RunOnCurrentListing(shared::msg::NoListingToDelete, shared::msg::ErrorDeleting, false,
                        [this](std::optional<ui::BusyScope>& busy) {
                            // A name read as "Smith" gives "Delete: Smith?". Answering no returns
                            // before the list or the file is changed.
                            const bool yes =
                                dialogs_.confirm->Ask("Delete: " + session_.ReadForDelete() + "?");
                            ResidentName->setFocus();
                            if (!yes)
                                return;

                            EmptyNameList();
                            busy.emplace(busypanel, Text(shared::msg::DeletingBusy));
                            session_.Delete(ListVisibleRows());
                            busy->End();
                            SetCountHint();
                            // No Reposition here, unlike add and edit: the name edit keeps its
                            // text, and the list and card follow the session's current index.
                            ShowChanged([&] {
                                UpdateNameWindow();
                                ShowCard(session_.State.CurrentIndex);
                            });
                        });
}
