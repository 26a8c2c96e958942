#include "app/addresidentunit.h"

Taddresidentform::Taddresidentform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Add Listing"));
    setFixedSize(266, 286);
}
