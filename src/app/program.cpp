/*
 * Builds the window tree and passes out its pointers. Each dialog takes the main window or the
 * manage dialog as its Qt parent and is deleted with it, so the raw pointers need no delete. Both
 * SetDialogs calls come before StartUp, so the start-up sequence runs with every window already
 * holding its dialogs.
 */
#include "app/program.h"

#include "app/aboutdialog.h"
#include "app/listingdialog.h"
#include "catalogue/forms/blanklistdialog.h"
#include "catalogue/forms/changeorderdialog.h"
#include "catalogue/forms/editlistdialog.h"
#include "catalogue/forms/installlistdialog.h"
#include "catalogue/forms/managelistsdialog.h"
#include "catalogue/forms/removelistdialog.h"
#include "platform/windows/titlebar.h"
#include "prefs/forms/preferencesdialog.h"
#include "search/forms/reverselookupdialog.h"
#include "search/forms/searchdialog.h"
#include "ui/confirmdialog.h"

#include <initializer_list>

std::unique_ptr<PhoneBookWindow> CreateProgramWindows(platform::Desktop& desktop,
                                                      const std::string& appDir) {
    auto main = std::make_unique<PhoneBookWindow>(desktop, appDir);
    PhoneBookWindow* m = main.get();
    auto* preferences = new PreferencesDialog(desktop, m);
    auto* add = new AddListingDialog(desktop, m);
    auto* edit = new EditListingDialog(desktop, m);
    auto* confirm = new ConfirmDialog(m);
    auto* search = new SearchDialog(desktop, m);
    auto* manage = new ManageListsDialog(desktop, m);
    // From here on some dialogs have manage as parent instead of the main window, so manage has to
    // be created before them.
    auto* install = new InstallListDialog(desktop, manage);
    auto* remove = new RemoveListDialog(manage);
    auto* editList = new EditListDialog(desktop, manage);
    auto* order = new ChangeOrderDialog(desktop, manage);
    auto* reverse = new ReverseLookupDialog(desktop, m);
    auto* about = new AboutDialog(m);
    auto* blank = new BlankListDialog(desktop, manage);

    // Each time a window shows, its title bar has the buttons it asks for and
    // no others, and it starts out normal.
    for (QWidget* window :
         std::initializer_list<QWidget*>{m, preferences, add, edit, confirm, search, manage,
                                         install, remove, editList, order, reverse, about, blank})
        platform::windows::KeepWindowManagerHints(window);

    manage->SetDialogs({install, remove, editList, order, blank});
    // The install dialog goes to both windows: they share one object, whose parent stays manage.
    m->SetDialogs({preferences, add, edit, confirm, search, manage, reverse, about, install});
    m->StartUp();
    return main;
}
