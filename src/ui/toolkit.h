// The form toolkit helpers every window uses: texts at the edge, the handler
// guard, the hourglass, the pending-message run, modal
// results, placing a dialog over its owner, and the upper-case edit.
#pragma once

#include <QEvent>
#include <QLineEdit>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace platform {
class Desktop;
}

namespace ui {

// Texts of the cores are bytes of the system code page; the widgets speak
// Unicode.
QString FromBytes(const std::string& bytes);
// The bytes of a text, or nothing when it holds a character that the code
// page cannot hold: where a text enters, it is refused then, with
// shared::CannotHold naming it.
std::optional<std::string> ToBytesChecked(const QString& text);
// The bytes of a text that the code page holds, as every edit's text is;
// throws (InvalidInput) for one it cannot hold, which is never altered.
std::string ToBytes(const QString& text);
// The first character of the text that the code page cannot hold, if any.
std::optional<char32_t> FirstNotHeld(const QString& text);
// A text as a message shows it: each character that the code page cannot
// hold written as its code ("U+0416").
std::string ForMessage(const QString& text);
// The message that refuses a pasted or dropped text for its character c,
// which the code page cannot hold.
std::string PastedTextRefused(char32_t c);

// The general error report: runs a handler and, when it ends with an error,
// shows the error's text in the desktop's message box; the program goes on
// with what was set so far.
void Guarded(platform::Desktop& desktop, const std::function<void()>& handler);

// The hourglass cursor for a scope; the previous cursor is back on every path.
class HourglassGuard {
public:
    HourglassGuard();
    ~HourglassGuard();
    HourglassGuard(const HourglassGuard&) = delete;
    HourglassGuard& operator=(const HourglassGuard&) = delete;
    void Restore(); // gives the cursor back early
private:
    bool active_ = true;
};

// Lets the pending window messages run.
void RunPendingMessages();

// The results a modal dialog ends with (QDialog::done / exec values).
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Makes Enter on a focused push button press that button, in every window of
// the program, as the desktop's dialogs do; without it Qt hands the key to the
// dialog's default button, or to no button at all.
void InstallButtonKeys();

// Places the dialog over its owner by their outer geometry on the screen.
void CentreOver(QWidget* dialog, QWidget* owner);

// An edit of a line of a text file (a list name, a location) takes no line
// break, typed or pasted: each would start a new line in the file. Nor does
// a one-line field of a listing, whose edit would show the lines side by
// side while the card and the name list show the first.
void TakeNoLineBreaks(QLineEdit* edit);

// An edit takes only text that the code page can hold, as it takes no
// character past its length: a character typed that it cannot hold is
// dropped, and a pasted or dropped text that holds one is refused whole with a
// message naming the character.
void TakeOnlyCodePage(QLineEdit* edit, platform::Desktop& desktop);

// Whether the event is a control losing the focus to another control of the
// program, which is what leaving a field means; the window losing its
// activation or a popup menu opening does not leave it.
bool LeavesTheControl(const QEvent* event);

// A single-line edit that turns every letter into upper case, typed or
// pasted, and takes at most maxLength characters.
class UpperCaseEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit UpperCaseEdit(QWidget* parent = nullptr, int maxLength = 32767);
};

} // namespace ui
