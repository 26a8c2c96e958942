#include "catalogue/forms/editunit.h"

Teditform::Teditform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Edit List Properties"));
    setFixedSize(357, 88);
}
