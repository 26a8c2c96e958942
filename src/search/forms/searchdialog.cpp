#include "search/forms/searchdialog.h"

SearchDialog::SearchDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Advanced Search"));
    setFixedSize(528, 289);
}
