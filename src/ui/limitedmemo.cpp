#include "ui/limitedmemo.h"

#include "platform/desktop.h"
#include "ui/toolkit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace ui {

namespace {

// Characters a text takes in the record: a line break is CR LF there. The
// paragraph separator is how a selection of the box reports a line break.
int RecordLength(const QString& text) {
    int n = 0;
    for (QChar c : text)
        n += (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator) ? 2 : 1;
    return n;
}

} // namespace

LimitedMemo::LimitedMemo(platform::Desktop& desktop, QWidget* parent, int maxLength)
    : QPlainTextEdit(parent), desktop_(desktop), maxLength_(maxLength) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

std::optional<std::string> LimitedMemo::RecordText() const {
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return ToBytesChecked(text);
}

int LimitedMemo::Room() const {
    return maxLength_ - RecordLength(toPlainText()) + RecordLength(textCursor().selectedText());
}

void LimitedMemo::keyPressEvent(QKeyEvent* e) {
    int adds = 0;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        adds = 2;
    else if (!e->text().isEmpty() && e->text().at(0).isPrint())
        adds = RecordLength(e->text());
    // A full box drops the key, as one that types a character the code page
    // cannot hold.
    if ((adds > 0 && adds > Room()) || FirstNotHeld(e->text())) {
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void LimitedMemo::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText())
        return;
    QString text = source->text();
    if (std::optional<char32_t> c = FirstNotHeld(text)) {
        // Told once the paste or the drop has ended.
        QMetaObject::invokeMethod(
            this, [this, c] { desktop_.ShowMessage(PastedTextRefused(*c)); }, Qt::QueuedConnection);
        return;
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    int room = Room();
    int keep = 0, used = 0;
    while (keep < text.size()) {
        int w = RecordLength(text.mid(keep, 1));
        if (used + w > room)
            break;
        used += w;
        ++keep;
    }
    textCursor().insertText(text.left(keep));
}

void LimitedMemo::inputMethodEvent(QInputMethodEvent* e) {
    if (FirstNotHeld(e->commitString())) {
        e->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(e);
}

} // namespace ui
