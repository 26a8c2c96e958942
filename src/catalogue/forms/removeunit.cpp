/*
 * Gives the dialog its title and a fixed size of 345 by 87 pixels.
 */
#include "catalogue/forms/removeunit.h"

Tremoveform::Tremoveform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Remove List"));
    setFixedSize(345, 87);
}
