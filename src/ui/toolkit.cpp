#include "ui/toolkit.h"

#include "platform/desktop.h"
#include "shared/codepage.h"
#include "shared/error.h"
#include "shared/strings.h"
#include "shared/uppercase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QValidator>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace ui {

namespace {

// Takes out of an edit's text what it must not hold, typed or pasted: line
// breaks (and the end-of-file byte) where a line of a text file is edited,
// and, in the upper-case edits, turns every letter into its capital where
// the code page holds it. Where the edit takes only what the code page
// holds, a text with a character it cannot hold is refused whole, and
// refused() is told the text and that character.
class TextValidator : public QValidator {
public:
    explicit TextValidator(QObject* parent) : QValidator(parent) {}
    bool upper = false;
    bool singleLine = false;
    std::function<void(const QString&, char32_t)> refused;

    State validate(QString& input, int& pos) const override {
        QString out;
        out.reserve(input.size());
        for (qsizetype i = 0; i < input.size(); ++i) {
            QChar c = input.at(i);
            if (singleLine &&
                (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0x1A) ||
                 c == QChar::LineSeparator || c == QChar::ParagraphSeparator)) {
                if (i < pos)
                    --pos;
                continue;
            }
            if (upper)
                c = QChar(static_cast<char16_t>(shared::CapitalInCodePage(c.unicode())));
            out += c;
        }
        if (refused) {
            if (std::optional<char32_t> c = FirstNotHeld(out)) {
                refused(input, *c);
                return Invalid;
            }
        }
        input = out;
        pos = std::clamp(pos, 0, static_cast<int>(input.size()));
        return Acceptable;
    }
};

// The edit's own validator, made when it has none yet.
TextValidator* TextValidatorOf(QLineEdit* edit) {
    auto* v = dynamic_cast<TextValidator*>(const_cast<QValidator*>(edit->validator()));
    if (!v) {
        v = new TextValidator(edit);
        edit->setValidator(v);
    }
    return v;
}

// Keeps an edit to what the code page holds. It drops the keys the edit is
// typed with, and what an input method commits, where they give a character
// that the code page cannot hold; and it tells the user of a pasted or
// dropped text that the edit refused, once the edit has taken it back. The
// edit's validator refuses a text also when it is asked whether what the
// edit holds is acceptable, and when the program sets a text: neither is
// told.
class CodePageGuard : public QObject {
public:
    CodePageGuard(QLineEdit* edit, platform::Desktop& desktop)
        : QObject(edit), desktop_(desktop), shown_(edit->text()) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            // A refused text the edit shows now was set, not refused.
            if (pending_ && text == *pending_)
                pending_.reset();
            shown_ = text;
        });
        edit->installEventFilter(this);
    }

    void Refused(const QString& text, char32_t c) {
        if (text == shown_)
            return;
        pending_ = text;
        QMetaObject::invokeMethod(
            this,
            [this, c] {
                if (pending_)
                    desktop_.ShowMessage(PastedTextRefused(c));
                pending_.reset();
            },
            Qt::QueuedConnection);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            return FirstNotHeld(static_cast<QKeyEvent*>(event)->text()).has_value();
        if (event->type() == QEvent::InputMethod)
            return FirstNotHeld(static_cast<QInputMethodEvent*>(event)->commitString()).has_value();
        return false;
    }

private:
    platform::Desktop& desktop_;
    QString shown_;
    std::optional<QString> pending_;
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
    throw shared::Error(shared::ErrorKind::InvalidInput, shared::CannotHold("The text"));
}

std::optional<char32_t> FirstNotHeld(const QString& text) {
    if (ToBytesChecked(text))
        return std::nullopt;
    for (char32_t c : text.toUcs4())
        if (!ToBytesChecked(QString::fromUcs4(&c, 1)))
            return c;
    return std::nullopt;
}

std::string ForMessage(const QString& text) {
    return shared::MessageText(text.toStdString());
}

std::string PastedTextRefused(char32_t c) {
    return shared::CannotHold("The pasted text") + ": " + ForMessage(QString::fromUcs4(&c, 1));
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
    TextValidatorOf(edit)->singleLine = true;
}

void TakeOnlyCodePage(QLineEdit* edit, platform::Desktop& desktop) {
    auto* guard = new CodePageGuard(edit, desktop);
    TextValidatorOf(edit)->refused = [guard](const QString& text, char32_t c) {
        guard->Refused(text, c);
    };
}

bool LeavesTheControl(const QEvent* event) {
    if (event->type() != QEvent::FocusOut)
        return false;
    auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

UpperCaseEdit::UpperCaseEdit(QWidget* parent, int maxLength) : QLineEdit(parent) {
    setMaxLength(maxLength);
    TextValidatorOf(this)->upper = true;
}

} // namespace ui
