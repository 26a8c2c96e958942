#include "app/aboutdialog.h"

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Torvic Soft - ViradEved Quillon"));
    setFixedSize(393, 305);
}
