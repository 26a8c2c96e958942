// The Add Listing dialog.
#pragma once

#include "app/listingdialog.h"

class Taddresidentform : public ListingDialog {
    Q_OBJECT
public:
    explicit Taddresidentform(QWidget* parent = nullptr);
};
