// The Install New List dialog: names a list file and, unless only a link is
// wanted, copies it into the application folder.
#pragma once

#include "catalogue/forms/listentrydialog.h"

class ConfirmDialog;
class QCheckBox;

class InstallListDialog : public catalogue::forms::ListEntryDialog {
    Q_OBJECT
public:
    explicit InstallListDialog(platform::Desktop& desktop, QWidget* parent = nullptr);

protected:
    // Copies the chosen file into the application folder unless linkonly is
    // checked; false (after its message) when the copy failed, or when it
    // would replace the file of another list and the user said No.
    bool Accept() override;

private:
    QCheckBox* linkonly;
    ConfirmDialog* replace_;
};
