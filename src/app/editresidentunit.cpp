#include "app/editresidentunit.h"

Teditresidentform::Teditresidentform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Edit Listing"));
    setFixedSize(265, 286);
}
