// The Edit List Properties dialog: changes a list's name and location.
#pragma once

#include "catalogue/forms/listentrydialog.h"

class EditListDialog : public catalogue::forms::ListEntryDialog {
    Q_OBJECT
public:
    explicit EditListDialog(platform::Desktop& desktop, QWidget* parent = nullptr);
};
