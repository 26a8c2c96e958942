/*
 * A dialog that sets only its title and fixed size.
 */
#include "prefs/forms/prefunit.h"

Tprefform::Tprefform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Preferences"));
    setFixedSize(359, 230);
}
