/*
 * Supplies the shared name and location fields as free functions that keep no state between calls.
 * A dialog first has AddListFields build the controls in its panel, then hands the edits to
 * BrowsebtnClick when Browse is clicked and to CheckListFields before it goes ahead. Connecting
 * the button and acting on the result of the checks are left to the caller.
 */
#include "catalogue/forms/listfields.h"

#include "catalogue/forms/dialoglook.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "shared/constants.h"
#include "shared/strings.h"
#include "ui/toolkit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>

namespace catalogue::forms {

namespace {

class ListnameKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Keys without printable text, such as Delete or Enter, go on to the edit untouched.
        if (!edit || typed.isEmpty() || !typed.at(0).isPrint())
            return false;
        if (typed == QStringLiteral("&"))
            return true;
        // Typing over a selection frees its length first: 50 characters with 10 selected leave 40,
        // and one more makes 41, within the limit.
        const int kept = edit->text().size() - edit->selectedText().size();
        return kept + typed.size() > ListNameTypedLimit;
    }
};

} // namespace

ListFieldControls AddListFields(QWidget* panel) {
    // The panel owns the controls. The struct only carries pointers to them, valid while the panel
    // lives.
    ListFieldControls c;
    DialogLabel(panel, QStringLiteral("List Name:"), 6, 9);
    c.listname = new QLineEdit(panel);
    c.listname->setGeometry(60, 6, 225, 21);
    InstallListnameKeyPress(c.listname);
    DialogLabel(panel, QStringLiteral("Location:"), 6, 35);
    c.listlocation = new QLineEdit(panel);
    c.listlocation->setGeometry(55, 32, 231, 21);
    c.Browsebtn = DialogButton(panel, QStringLiteral("&Browse"), 290, 10, 58, 39);
    return c;
}

void InstallListnameKeyPress(QLineEdit* listname) {
    listname->installEventFilter(new ListnameKeyFilter(listname));
}

namespace {

bool Refuse(platform::Desktop& desktop, const char* message, QLineEdit* edit) {
    desktop.ShowMessage(message);
    edit->selectAll();
    edit->setFocus();
    return false;
}

} // namespace

bool CheckListFields(platform::Desktop& desktop, QLineEdit* listname, QLineEdit* listlocation) {
    // The location is tested first, so when both fields are wrong only its message is shown.
    if (!platform::FileExists(ui::ToBytes(listlocation->text())))
        return Refuse(desktop, shared::msg::FileNameInvalid, listlocation);
    if (shared::IsTrimmedEmpty(ui::ToBytes(listname->text())))
        return Refuse(desktop, shared::msg::ListNameRequired, listname);
    return true;
}

std::string FileNamePart(const std::string& path) {
    // "lists/a.txt" gives "a.txt", and a path ending in "/" gives an empty text.
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void BrowsebtnClick(platform::Desktop& desktop, const std::string& appDir, QLineEdit* listname,
                    QLineEdit* listlocation) {
    const std::string chosen = desktop.ChooseListFile(appDir);
    if (chosen.empty())
        return;
    const std::string file = FileNamePart(chosen);
    // "ab.c" has just four characters, so the list name is cleared and the user has to type one.
    listname->setText(ui::FromBytes(file.size() > 4 ? file.substr(0, file.size() - 4) : ""));
    listlocation->setText(ui::FromBytes(chosen));
}

} // namespace catalogue::forms
