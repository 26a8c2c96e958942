/*
 * Gives the main window's base widget its title and fixed size.
 */
#include "app/phonemodule.h"

#include "shared/constants.h"

Tphonebookform::Tphonebookform(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QString::fromUtf8(shared::MainWindowTitle));
    setFixedSize(542, 323);
}
