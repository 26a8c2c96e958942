#include "ui/toolkit.h"

#include "platform/desktop.h"
#include "shared/cp1252.h"
#include "shared/strings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QValidator>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace ui {

namespace {

bool InCp1252(QChar c) {
    return shared::Utf8ToCp1252(QString(c).toStdString()).has_value();
}

// Upper-cases every letter in place; a letter whose capital Windows-1252
// cannot hold is kept as it is.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (QChar& c : input) {
            QChar up = c.toUpper();
            if (up != c && InCp1252(up))
                c = up;
        }
        return Acceptable;
    }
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
    return QString::fromStdString(shared::Cp1252ToUtf8(bytes));
}

std::string ToBytes(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) {
        auto b = shared::Utf8ToCp1252(QString(c).toStdString());
        out += b && b->size() == 1 ? *b : std::string("?");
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

UpperCaseEdit::UpperCaseEdit(QWidget* parent, int maxLength) : QLineEdit(parent) {
    setMaxLength(maxLength);
    setValidator(new UpperCaseValidator(this));
}

} // namespace ui
