// The listing commands of the main window (add, edit, delete) and the
// Manage Lists item of the Options popup.
#include "app/phonemodule.h"

void Tphonebookform::MenuItem1Click() {}

void Tphonebookform::addbtnClick() {}

void Tphonebookform::editbtnClick() {}

void Tphonebookform::deletebtnClick() {}
