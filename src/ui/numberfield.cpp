/*
 * Formats an edit's text in place, taking it through code page bytes and back.
 */
#include "ui/numberfield.h"

#include "shared/phoneformat.h"
#include "ui/toolkit.h"

#include <QLineEdit>

namespace ui {

void FormatNumber(QLineEdit* edit) {
    std::optional<std::string> bytes = ToBytesChecked(edit->text());
    if (!bytes)
        return;
    const QString formatted = FromBytes(shared::FormatPhoneNumber(*bytes));
    // Setting even an equal text would move the cursor and clear the undo history.
    if (formatted != edit->text())
        edit->setText(formatted);
}

void FormatNumberWhenAsked(QLineEdit* edit, const std::function<bool()>& autoConvert) {
    // An empty function counts as off.
    if (autoConvert && autoConvert())
        FormatNumber(edit);
}

} // namespace ui
