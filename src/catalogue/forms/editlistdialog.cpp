/*
 * Supplies only the caption, measurements and button text; ListEntryDialog does the rest.
 */
#include "catalogue/forms/editlistdialog.h"

EditListDialog::EditListDialog(platform::Desktop& desktop, QWidget* parent)
    : ListEntryDialog(
          desktop, parent,
          {QStringLiteral("Edit List Properties"), 357, 88, 60, QStringLiteral("&Save"), 64}) {}
