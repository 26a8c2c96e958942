/*
 * Builds and destroys the program's set of windows, held as plain pointers in one static AppForms
 * that Forms hands out by reference. CreateForms makes the main window first because the dialogs
 * take it as their parent, then ties three of them to its settings. DestroyForms deletes the main
 * window, which takes its child dialogs along, and clears the pointers so that the set can be
 * created again.
 */
#include "app/forms.h"

#include "app/aboutdialog.h"
#include "app/listingdialog.h"
#include "app/phonebookwindow.h"
#include "catalogue/forms/blanklistdialog.h"
#include "catalogue/forms/changeorderdialog.h"
#include "catalogue/forms/editlistdialog.h"
#include "catalogue/forms/installlistdialog.h"
#include "catalogue/forms/managelistsdialog.h"
#include "catalogue/forms/removelistdialog.h"
#include "prefs/forms/preferencesdialog.h"
#include "search/forms/reverselookupdialog.h"
#include "search/forms/searchdialog.h"
#include "ui/confirmdialog.h"

AppForms& Forms() {
    static AppForms forms;
    return forms;
}

void CreateForms() {
    AppForms& f = Forms();
    f.phonebookform = new PhoneBookWindow();
    f.prefform = new PreferencesDialog(f.phonebookform);
    f.addresidentform = new AddListingDialog(f.phonebookform);
    f.editresidentform = new EditListingDialog(f.phonebookform);
    f.yesnoform = new ConfirmDialog(f.phonebookform);
    f.searchform = new SearchDialog(f.phonebookform);
    f.manageform = new ManageListsDialog(f.phonebookform);
    f.installform = new InstallListDialog(f.phonebookform);
    f.removeform = new RemoveListDialog(f.phonebookform);
    f.editform = new EditListDialog(f.phonebookform);
    f.orderform = new ChangeOrderDialog(f.phonebookform);
    f.reverseform = new ReverseLookupDialog(f.phonebookform);
    f.helpform = new AboutDialog(f.phonebookform);
    f.blankform = new BlankListDialog(f.phonebookform);

    // The Preferences dialog shows and edits the main window's settings; the
    // listing dialogs format phone and fax by the setting of the moment.
    f.prefform->Bind(f.phonebookform->Preferences);
    // Captures the window, not the setting's value: the setting is read at each call, so a change
    // made in Preferences counts the next time a phone or fax field is left.
    auto autoConvert = [main = f.phonebookform] { return main->Preferences.AutoConvert; };
    f.addresidentform->AutoConvert = autoConvert;
    f.editresidentform->AutoConvert = autoConvert;
}

void DestroyForms() {
    // The dialogs are children of the main window.
    delete Forms().phonebookform;
    // Puts null in place of the dangling pointers. A second DestroyForms then deletes null, which
    // does nothing.
    Forms() = AppForms();
}
