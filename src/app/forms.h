// Every window of the program, created once at start in a fixed order and
// kept until the program ends.
#pragma once

class PhoneBookWindow;
class PreferencesDialog;
class AddListingDialog;
class EditListingDialog;
class ConfirmDialog;
class SearchDialog;
class ManageListsDialog;
class InstallListDialog;
class RemoveListDialog;
class EditListDialog;
class ChangeOrderDialog;
class ReverseLookupDialog;
class AboutDialog;
class BlankListDialog;

struct AppForms {
    PhoneBookWindow* phonebookform = nullptr;
    PreferencesDialog* prefform = nullptr;
    AddListingDialog* addresidentform = nullptr;
    EditListingDialog* editresidentform = nullptr;
    ConfirmDialog* yesnoform = nullptr;
    SearchDialog* searchform = nullptr;
    ManageListsDialog* manageform = nullptr;
    InstallListDialog* installform = nullptr;
    RemoveListDialog* removeform = nullptr;
    EditListDialog* editform = nullptr;
    ChangeOrderDialog* orderform = nullptr;
    ReverseLookupDialog* reverseform = nullptr;
    AboutDialog* helpform = nullptr;
    BlankListDialog* blankform = nullptr;
};

// The program's windows; empty until CreateForms has run.
AppForms& Forms();
// Creates the windows in their order, the main window first.
void CreateForms();
// Destroys them again (the end of the program, and between tests).
void DestroyForms();
