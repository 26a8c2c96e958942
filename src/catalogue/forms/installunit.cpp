/*
 * Sets the dialog's caption and fixes its size at 356 by 109.
 */
#include "catalogue/forms/installunit.h"

Tinstallform::Tinstallform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Install New List"));
    setFixedSize(356, 109);
}
