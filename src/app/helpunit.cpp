/*
 * An About window of a fixed 393 by 305 pixels, with its title set here.
 */
#include "app/helpunit.h"

Thelpform::Thelpform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Torvic Soft - ViradEved Quillon"));
    setFixedSize(393, 305);
}
