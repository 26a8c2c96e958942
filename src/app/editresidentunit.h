// The Edit Listing dialog. It opens in the name field, or in the notes field
// when its opener makes rnotes the ActiveControl for that opening.
#pragma once

#include "app/listingdialog.h"

class Teditresidentform : public ListingDialog {
    Q_OBJECT
public:
    explicit Teditresidentform(QWidget* parent = nullptr);
};
