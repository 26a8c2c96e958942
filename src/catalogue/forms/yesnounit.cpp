/*
 * Gives the dialog its title and a fixed size of 283 by 54 pixels.
 */
#include "catalogue/forms/yesnounit.h"

Tyesnoform::Tyesnoform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Are you sure?"));
    setFixedSize(283, 54);
}
