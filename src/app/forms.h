// Every window of the program, created once at start in a fixed order and
// kept until the program ends.
#pragma once

class Tphonebookform;
class Tprefform;
class Taddresidentform;
class Teditresidentform;
class Tyesnoform;
class Tsearchform;
class Tmanageform;
class Tinstallform;
class Tremoveform;
class Teditform;
class Torderform;
class Treverseform;
class Thelpform;
class Tblankform;

struct AppForms {
    Tphonebookform* phonebookform = nullptr;
    Tprefform* prefform = nullptr;
    Taddresidentform* addresidentform = nullptr;
    Teditresidentform* editresidentform = nullptr;
    Tyesnoform* yesnoform = nullptr;
    Tsearchform* searchform = nullptr;
    Tmanageform* manageform = nullptr;
    Tinstallform* installform = nullptr;
    Tremoveform* removeform = nullptr;
    Teditform* editform = nullptr;
    Torderform* orderform = nullptr;
    Treverseform* reverseform = nullptr;
    Thelpform* helpform = nullptr;
    Tblankform* blankform = nullptr;
};

// The program's windows; empty until CreateForms has run.
AppForms& Forms();
// Creates the windows in their order, the main window first.
void CreateForms();
// Destroys them again (the end of the program, and between tests).
void DestroyForms();
