/*
 * Sets the dialog's caption and fixes its size at construction.
 */
#include "search/forms/searchunit.h"

Tsearchform::Tsearchform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Advanced Search"));
    setFixedSize(528, 289);
}
