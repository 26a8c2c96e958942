/*
 * Gives the dialog its title and a fixed size of 381 by 206 pixels.
 */
#include "catalogue/forms/manageunit.h"

Tmanageform::Tmanageform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Manage Lists"));
    setFixedSize(381, 206);
}
