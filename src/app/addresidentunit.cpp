/*
 * Sets up the shared listing dialog with the title for adding.
 */
#include "app/addresidentunit.h"

Taddresidentform::Taddresidentform(QWidget* parent)
    : ListingDialog(parent, QStringLiteral("Add Listing"), 266) {}
