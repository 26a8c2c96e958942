// What Install New List and Edit List Properties share: the name and location
// edits with the Browse button, the key filter of the list name, the
// open-file dialog and the checks before Install and Save.
#pragma once

#include <string>

class QLineEdit;
class QPushButton;
class QWidget;

namespace platform {
class Desktop;
}

namespace catalogue::forms {

// The controls both dialogs place alike in their Panel1.
struct ListFieldControls {
    QLineEdit* listname; // with the key filter below
    QLineEdit* listlocation;
    QPushButton* Browsebtn;
};
// Adds "List Name:" with listname, "Location:" with listlocation, and Browse.
ListFieldControls AddListFields(QWidget* panel);

// At most this many characters can be typed into a list name.
inline constexpr int ListNameTypedLimit = 50;

// listnameKeyPress: a typed "&" is dropped, and nothing more is typed once the
// name holds ListNameTypedLimit characters. Texts set by the program or pasted
// in are not filtered.
void InstallListnameKeyPress(QLineEdit* listname);

// BrowsebtnClick: asks the desktop for a list file, starting in appDir; on a
// choice P the name becomes the part of P after its last "/" less its last
// four characters, and the location becomes P.
void BrowsebtnClick(platform::Desktop& desktop, const std::string& appDir, QLineEdit* listname,
                    QLineEdit* listlocation);

// The checks before Install and Save: a file must exist at the location and
// the name must not be empty once trimmed. On a failure shows its message,
// selects the edit's whole text, gives it the focus and returns false.
bool CheckListFields(platform::Desktop& desktop, QLineEdit* listname, QLineEdit* listlocation);

// The part of a path after its last "/" (all of it when it has none).
std::string FileNamePart(const std::string& path);

} // namespace catalogue::forms
