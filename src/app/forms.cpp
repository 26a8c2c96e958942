#include "app/forms.h"

#include "app/addresidentunit.h"
#include "app/editresidentunit.h"
#include "app/helpunit.h"
#include "app/phonemodule.h"
#include "catalogue/forms/blankunit.h"
#include "catalogue/forms/editunit.h"
#include "catalogue/forms/installunit.h"
#include "catalogue/forms/manageunit.h"
#include "catalogue/forms/orderunit.h"
#include "catalogue/forms/removeunit.h"
#include "catalogue/forms/yesnounit.h"
#include "prefs/forms/prefunit.h"
#include "search/forms/reverseunit.h"
#include "search/forms/searchunit.h"

AppForms& Forms() {
    static AppForms forms;
    return forms;
}

void CreateForms() {
    AppForms& f = Forms();
    f.phonebookform = new Tphonebookform();
    f.prefform = new Tprefform(f.phonebookform);
    f.addresidentform = new Taddresidentform(f.phonebookform);
    f.editresidentform = new Teditresidentform(f.phonebookform);
    f.yesnoform = new Tyesnoform(f.phonebookform);
    f.searchform = new Tsearchform(f.phonebookform);
    f.manageform = new Tmanageform(f.phonebookform);
    f.installform = new Tinstallform(f.phonebookform);
    f.removeform = new Tremoveform(f.phonebookform);
    f.editform = new Teditform(f.phonebookform);
    f.orderform = new Torderform(f.phonebookform);
    f.reverseform = new Treverseform(f.phonebookform);
    f.helpform = new Thelpform(f.phonebookform);
    f.blankform = new Tblankform(f.phonebookform);

    // The Preferences dialog shows and edits the main window's settings; the
    // listing dialogs format phone and fax by the setting of the moment.
    f.prefform->Bind(f.phonebookform->Preferences);
    auto autoConvert = [main = f.phonebookform] { return main->Preferences.AutoConvert; };
    f.addresidentform->AutoConvert = autoConvert;
    f.editresidentform->AutoConvert = autoConvert;
}

void DestroyForms() {
    // The dialogs are children of the main window.
    delete Forms().phonebookform;
    Forms() = AppForms();
}
