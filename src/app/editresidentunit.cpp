/*
 * Gives the shared listing dialog the Edit Listing caption and a client width of 265 pixels.
 */
#include "app/editresidentunit.h"

Teditresidentform::Teditresidentform(QWidget* parent)
    : ListingDialog(parent, QStringLiteral("Edit Listing"), 265) {}
