/*
 * Gives the dialog its title and a fixed size of 294 by 187 pixels.
 */
#include "catalogue/forms/orderunit.h"

Torderform::Torderform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Change Order"));
    setFixedSize(294, 187);
}
