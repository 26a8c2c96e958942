/*
 * An empty window of fixed size with a caption and no controls.
 */
#include "catalogue/forms/blankunit.h"

Tblankform::Tblankform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("New Blank List"));
    setFixedSize(339, 86);
}
