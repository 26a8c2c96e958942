#include "ui/toolkit.h"

#include "platform/desktop.h"
#include "shared/codepage.h"
#include "shared/strings.h"
#include "shared/uppercase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QValidator>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace ui {

namespace {

// Takes out of an edit's text what it must not hold, typed or pasted: line
// breaks (and the end-of-file byte) where a line of a text file is edited,
// and, in the upper-case edits, turns every letter into its capital where
// the code page holds it.
class TextValidator : public QValidator {
public:
    TextValidator(QObject* parent, bool upper, bool singleLine)
        : QValidator(parent), upper_(upper), singleLine_(singleLine) {}
    State validate(QString& input, int& pos) const override {
        QString out;
        out.reserve(input.size());
        for (qsizetype i = 0; i < input.size(); ++i) {
            QChar c = input.at(i);
            if (singleLine_ &&
                (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0x1A) ||
                 c == QChar::LineSeparator || c == QChar::ParagraphSeparator)) {
                if (i < pos)
                    --pos;
                continue;
            }
            if (upper_)
                c = QChar(static_cast<char16_t>(shared::CapitalInCodePage(c.unicode())));
            out += c;
        }
        input = out;
        pos = std::clamp(pos, 0, static_cast<int>(input.size()));
        return Acceptable;
    }

private:
    bool upper_;
    bool singleLine_;
};

class ButtonKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (button->isEnabled())
            button->click();
        return true;
    }
};

} // namespace

QString FromBytes(const std::string& bytes) {
    return QString::fromStdString(shared::CodePageToUtf8(bytes));
}

std::optional<std::string> ToBytesChecked(const QString& text) {
    return shared::Utf8ToCodePage(text.toStdString());
}

std::string ToBytes(const QString& text) {
    if (std::optional<std::string> bytes = ToBytesChecked(text))
        return *bytes;
    std::string out;
    for (char32_t c : text.toUcs4()) {
        std::optional<std::string> b = ToBytesChecked(QString::fromUcs4(&c, 1));
        out += b ? *b : std::string("?");
    }
    return out;
}

void Guarded(platform::Desktop& desktop, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        desktop.ShowMessage(e.what());
    } catch (...) {
        desktop.ShowMessage("Unexpected error");
    }
}

HourglassGuard::HourglassGuard() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

HourglassGuard::~HourglassGuard() {
    Restore();
}

void HourglassGuard::Restore() {
    if (active_) {
        active_ = false;
        QApplication::restoreOverrideCursor();
    }
}

void InstallButtonKeys() {
    static ButtonKeys* keys = nullptr;
    if (!keys) {
        keys = new ButtonKeys(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(keys);
    }
}

void RunPendingMessages() {
    QCoreApplication::processEvents();
}

void CentreOver(QWidget* dialog, QWidget* owner) {
    // A window never shown yet has no frame; its outer size is then taken as
    // the client size plus the frame of the owner (which a hidden owner keeps
    // from its last showing).
    QRect o = owner->frameGeometry();
    QRect d = dialog->frameGeometry();
    int outerW = d.width(), outerH = d.height();
    if (outerW <= dialog->width() || outerH <= dialog->height()) {
        outerW = dialog->width() + std::max(0, o.width() - owner->width());
        outerH = dialog->height() + std::max(0, o.height() - owner->height());
    }
    shared::Placement p =
        shared::CentreOver(outerW, outerH, o.left(), o.top(), o.width(), o.height());
    dialog->move(p.left, p.top);
}

void TakeNoLineBreaks(QLineEdit* edit) {
    edit->setValidator(new TextValidator(edit, false, true));
}

bool LeavesTheControl(const QEvent* event) {
    if (event->type() != QEvent::FocusOut)
        return false;
    auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

UpperCaseEdit::UpperCaseEdit(QWidget* parent, int maxLength) : QLineEdit(parent) {
    setMaxLength(maxLength);
    setValidator(new TextValidator(this, true, false));
}

} // namespace ui
