// What Install New List and Edit List Properties share: the name and location
// edits with the Browse button, the key filter of the list name, the
// open-file dialog and the checks before Install and Save.
#pragma once

#include <functional>
#include <string>

class QLineEdit;
class QPushButton;
class QWidget;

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

// Asks for a list file, starting in startFolder; returns the chosen path, or
// an empty text when the user cancels. Tests replace it.
using ListFileChooser = std::function<std::string(QWidget* parent, const std::string& startFolder)>;
void SetListFileChooser(ListFileChooser chooser); // empty: the real file dialog

// BrowsebtnClick: runs the chooser in appDir; on a choice P the name becomes
// the part of P after its last "/" less its last four characters, and the
// location becomes P.
void BrowsebtnClick(QWidget* dialog, const std::string& appDir, QLineEdit* listname,
                    QLineEdit* listlocation);

// The checks before Install and Save: a file must exist at the location and
// the name must not be empty once trimmed. On a failure shows its message,
// selects the edit's whole text, gives it the focus and returns false.
bool CheckListFields(QLineEdit* listname, QLineEdit* listlocation);

// The part of a path after its last "/" (all of it when it has none).
std::string FileNamePart(const std::string& path);

} // namespace catalogue::forms
