#include "search/forms/reverselookupdialog.h"

ReverseLookupDialog::ReverseLookupDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Reverse Look-up"));
    setFixedSize(303, 213);
}
