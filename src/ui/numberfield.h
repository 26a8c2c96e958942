// The phone and fax fields of the forms: the number they hold, formatted.
#pragma once

#include <functional>

class QLineEdit;

namespace ui {

// Formats the number the edit holds as a phone number. A text the code page
// cannot hold is left as it is, for the form's own check to refuse.
void FormatNumber(QLineEdit* edit);
// The same where autoConvert (the Auto-Convert preference) says so: what
// leaving a phone or fax field does.
void FormatNumberWhenAsked(QLineEdit* edit, const std::function<bool()>& autoConvert);

} // namespace ui
