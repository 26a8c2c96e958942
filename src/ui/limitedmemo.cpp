#include "ui/limitedmemo.h"

#include "ui/toolkit.h"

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

LimitedMemo::LimitedMemo(QWidget* parent, int maxLength)
    : QPlainTextEdit(parent), maxLength_(maxLength) {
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
    if (adds > 0 && adds > Room()) {
        e->accept(); // the box is full: the key is dropped
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void LimitedMemo::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText())
        return;
    QString text = source->text();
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

} // namespace ui
