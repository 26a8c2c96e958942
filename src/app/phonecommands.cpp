// The listing commands of the main window (add, edit, delete) and the
// Manage Lists item of the Options popup.
#include "app/phonebookwindow.h"

#include "app/listingdialog.h"
#include "catalogue/forms/managelistsdialog.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "shared/constants.h"
#include "shared/strings.h"
#include "store/listformat.h"
#include "ui/busyscope.h"
#include "ui/confirmdialog.h"
#include "ui/toolkit.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

namespace {

QString Text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

} // namespace

void PhoneBookWindow::EmptyNameList() {
    ResidentList->clear();
    // The rows last read are no longer shown: the next fill reads them,
    // also when the count comes out as before (another program added as
    // many listings as this command removed).
    State.FilledCount = -1;
}

int32_t PhoneBookWindow::CountAfterChange() const {
    return static_cast<int32_t>(
        std::min<int64_t>(Store.ChangedCount(), std::numeric_limits<int32_t>::max()));
}

void PhoneBookWindow::ResyncWithFile() {
    shared::BrowserState& s = State;
    const std::string& path = CurrentListFile();
    try {
        if (platform::FileExists(path) &&
            platform::FileSize(path) >= static_cast<uint64_t>(store::HeadSize)) {
            int64_t count = store::RecordCount(static_cast<int64_t>(platform::FileSize(path)));
            s.ListingCount =
                static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
            Store.LoadLetterIndex(path);
        } else {
            s.ListingCount = 0;
            Store.Index.Clear();
        }
    } catch (const std::exception&) {
        s.ListingCount = 0;
        Store.Index.Clear();
    }
    if (s.CurrentIndex >= s.ListingCount)
        s.CurrentIndex = s.ListingCount - 1;
}

void PhoneBookWindow::RestoreAfterFailure(int32_t countBefore) {
    ResyncWithFile();
    if (State.ListingCount != countBefore)
        SetCountHint();
    RefillNameWindow();
    ShowCard(State.CurrentIndex);
}

void PhoneBookWindow::Reposition(const std::string& record) {
    shared::BrowserState& s = State;
    s.TopIndex = s.CurrentIndex;
    if (int64_t{s.TopIndex} + s.VisibleRows > s.ListingCount) {
        s.TopIndex = s.ListingCount - s.VisibleRows;
        if (s.TopIndex < 0)
            s.TopIndex = 0;
    }
    if (s.CurrentIndex < 0 && s.ListingCount > 0)
        s.CurrentIndex = 0;
    SetResidentNameQuietly(ui::FromBytes(
        shared::Trim(shared::LeftChars(record, static_cast<std::size_t>(store::Fields[0].width)))));
    ResidentName->selectAll();
}

void PhoneBookWindow::MenuItem1Click() {
    ManageListsDialog* manage = dialogs_.manage;
    manage->SetHost(AppDir, this, [this] {
        State.CurrentIndex = 0;
        State.TopIndex = 0;
        FormCreate();
    });
    manage->OpenFrom(this);
}

void PhoneBookWindow::addbtnClick() {
    ui::Guarded(desktop_, [this] {
        shared::BrowserState& s = State;
        const int32_t countBefore = s.ListingCount;
        std::optional<ui::BusyScope> busy;
        try {
            // The dialog opens with what the name edit holds, all selected.
            store::ListingFields typed;
            typed.values[store::Name] = ui::ToBytes(ResidentName->text());
            const std::optional<store::ListingFields> fields = dialogs_.add->Ask(typed, true);
            ResidentName->setFocus();
            if (!fields)
                return;

            const std::string record = store::BuildPlainRecord(*fields, 1);
            EmptyNameList();
            busy.emplace(busypanel, Text(shared::msg::AddingBusy));
            s.CurrentIndex = Store.InsertListing(record);
            // One more than before, unless another program changed the list
            // meanwhile: the count is the file's.
            s.ListingCount = CountAfterChange();
            Store.ReindexList(CurrentListFile(), ListVisibleRows());
            SetCountHint();
            busy->End();
            repaint();
            Reposition(record);
            RefillNameWindow();
            ShowCard(s.CurrentIndex);
        } catch (const std::exception&) {
            desktop_.ShowMessage(shared::msg::ErrorAdding);
            busy.reset();
            repaint();
            RestoreAfterFailure(countBefore);
        }
    });
}

void PhoneBookWindow::editbtnClick() {
    ui::Guarded(desktop_, [this] {
        shared::BrowserState& s = State;
        if (s.ListingCount == 0 || s.CurrentIndex < 0) {
            desktop_.ShowMessage(shared::msg::NoListingToEdit);
            ResidentName->setFocus();
            return;
        }
        const int32_t countBefore = s.ListingCount;
        std::optional<ui::BusyScope> busy;
        try {
            const std::string r = Store.ReadListing(s.CurrentIndex);
            // After "Invalid Record Read!" the dialog opens with empty fields.
            const store::ListingFields fields =
                r.size() >= static_cast<std::size_t>(store::RecordSize) ? store::FieldsOf(r)
                                                                        : store::ListingFields();
            const std::string oldName = fields.values[store::Name];
            const std::optional<store::ListingFields> edited = dialogs_.edit->Ask(fields, false);
            ResidentName->setFocus();
            if (!edited)
                return;

            const std::string record = store::BuildPlainRecord(*edited, 2);
            // The name as the dialog holds it, not trimmed.
            if (oldName != edited->values[store::Name]) {
                EmptyNameList();
                busy.emplace(busypanel, Text(shared::msg::EditingBusy));
                // One replacement of the file: if it fails the old listing is
                // still there, untouched.
                s.CurrentIndex = Store.ReplaceListing(s.CurrentIndex, record);
                // As before, unless another program changed the list meanwhile.
                if (CountAfterChange() != s.ListingCount) {
                    s.ListingCount = CountAfterChange();
                    SetCountHint();
                }
                Store.ReindexList(CurrentListFile(), ListVisibleRows());
                busy->End();
                repaint();
                Reposition(record);
            } else {
                Store.RewriteListing(s.CurrentIndex, record);
            }
            RefillNameWindow();
            ShowCard(s.CurrentIndex);
        } catch (const std::exception&) {
            desktop_.ShowMessage(shared::msg::ErrorEditing);
            busy.reset();
            RestoreAfterFailure(countBefore);
            repaint();
        }
    });
}

void PhoneBookWindow::deletebtnClick() {
    ui::Guarded(desktop_, [this] {
        shared::BrowserState& s = State;
        if (s.ListingCount == 0 || s.CurrentIndex < 0) {
            desktop_.ShowMessage(shared::msg::NoListingToDelete);
            ResidentName->setFocus();
            return;
        }
        const int32_t countBefore = s.ListingCount;
        std::optional<ui::BusyScope> busy;
        try {
            const bool yes =
                dialogs_.confirm->Ask("Delete: " + Store.ReadListingName(s.CurrentIndex) + "?");
            ResidentName->setFocus();
            if (!yes)
                return;

            EmptyNameList();
            busy.emplace(busypanel, Text(shared::msg::DeletingBusy));
            Store.DeleteListing(s.CurrentIndex);
            s.ListingCount = CountAfterChange();
            Store.ReindexList(CurrentListFile(), ListVisibleRows());
            busy->End();
            SetCountHint();
            if (s.CurrentIndex >= s.ListingCount)
                s.CurrentIndex = s.ListingCount - 1;
            UpdateNameWindow();
            ShowCard(s.CurrentIndex);
        } catch (const std::exception&) {
            desktop_.ShowMessage(shared::msg::ErrorDeleting);
            busy.reset();
            RestoreAfterFailure(countBefore);
        }
    });
}
