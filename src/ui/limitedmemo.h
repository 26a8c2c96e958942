// The multi-line box of a listing's address and notes, in the listing
// dialogs and among the search criteria.
#pragma once

#include <QPlainTextEdit>

#include <optional>
#include <string>

namespace platform {
class Desktop;
}

namespace ui {

// A word-wrapped multi-line box that takes at most maxLength characters, a
// line break counting as the two characters CR LF it becomes in the record.
// It takes only text that the code page can hold, as the edits do
// (TakeOnlyCodePage): the desktop tells of a pasted text it refused.
class LimitedMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    LimitedMemo(platform::Desktop& desktop, QWidget* parent, int maxLength);
    int MaxLength() const { return maxLength_; }

    // The text as the record holds it: each line break CR LF, none added at
    // the end; nothing when it holds a character the code page cannot hold.
    std::optional<std::string> RecordText() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    int Room() const;
    platform::Desktop& desktop_;
    int maxLength_;
};

} // namespace ui
