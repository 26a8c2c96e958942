/*
 * Gives an otherwise empty dialog its caption and fixed size.
 */
#include "search/forms/reverseunit.h"

Treverseform::Treverseform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Reverse Look-up"));
    setFixedSize(303, 213);
}
