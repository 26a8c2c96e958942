// The multi-line box of a listing's address and notes, in the listing
// dialogs and among the search criteria.
#pragma once

#include <QPlainTextEdit>

#include <optional>
#include <string>

namespace ui {

// A word-wrapped multi-line box that takes at most maxLength characters, a
// line break counting as the two characters CR LF it becomes in the record.
class LimitedMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    LimitedMemo(QWidget* parent, int maxLength);
    int MaxLength() const { return maxLength_; }

    // The text as the record holds it: each line break CR LF, none added at
    // the end; nothing when it holds a character the code page cannot hold.
    std::optional<std::string> RecordText() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int Room() const;
    int maxLength_;
};

} // namespace ui
