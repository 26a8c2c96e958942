// The listing browser of the main window: the name list filled one visible
// window at a time from the list file, the card, the typed-name lookup, the
// keys of the name edit, the mouse, the wheel and the toolbar popups.
#include "app/phonebookwindow.h"

#include "platform/desktop.h"
#include "platform/keyboard.h"
#include "shared/strings.h"
#include "ui/busyscope.h"
#include "ui/toolkit.h"

#include <QFrame>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QWheelEvent>

#include <optional>

namespace {

// Raises the program-change flag for a scope and lowers it on every path.
class ProgramChange {
public:
    explicit ProgramChange(int& tag) : tag_(tag) { tag_ = 1; }
    ~ProgramChange() { tag_ = 0; }
    ProgramChange(const ProgramChange&) = delete;
    ProgramChange& operator=(const ProgramChange&) = delete;

private:
    int& tag_;
};

// Redrawing of a widget suspended for a scope.
class UpdatesSuspended {
public:
    explicit UpdatesSuspended(QWidget* w) : w_(w) { w_->setUpdatesEnabled(false); }
    ~UpdatesSuspended() { w_->setUpdatesEnabled(true); }
    UpdatesSuspended(const UpdatesSuspended&) = delete;
    UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

private:
    QWidget* w_;
};

// A field as the card shows it: stored line breaks become the label's.
QString CardText(const std::string& field) {
    QString text = ui::FromBytes(field);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The browser's move for a navigation key of the name edit.
std::optional<session::Move> MoveOf(int key) {
    switch (key) {
    case Qt::Key_PageUp:
        return session::Move::PageUp;
    case Qt::Key_PageDown:
        return session::Move::PageDown;
    case Qt::Key_End:
        return session::Move::End;
    case Qt::Key_Home:
        return session::Move::Home;
    case Qt::Key_Up:
        return session::Move::Up;
    case Qt::Key_Down:
        return session::Move::Down;
    default:
        return std::nullopt;
    }
}

} // namespace

// ---- window fill ----

void PhoneBookWindow::UpdateNameWindow() {
    FillNameWindow(false);
}

void PhoneBookWindow::RefillNameWindow() {
    FillNameWindow(true);
}

void PhoneBookWindow::FillNameWindow(bool alwaysRead) {
    session::WindowRows rows;
    try {
        rows = session_.Fill(alwaysRead);
    } catch (...) {
        // A read that fails part way leaves the name list empty.
        ResidentList->clear();
        throw;
    }
    if (rows.empty) {
        ResidentList->clear();
        return;
    }
    if (rows.read) {
        UpdatesSuspended suspended(ResidentList);
        ResidentList->clear();
        for (const std::string& name : rows.names)
            ResidentList->addItem(ui::FromBytes(name));
    }
    if (rows.marked >= 0 && rows.marked < ResidentList->count()) {
        ResidentList->setCurrentRow(rows.marked);
    } else {
        ResidentList->clearSelection();
        ResidentList->setCurrentItem(nullptr);
    }
}

int PhoneBookWindow::MarkedRow() const {
    const QModelIndexList rows = ResidentList->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// ---- card ----

void PhoneBookWindow::ShowCard(int32_t index) {
    QLabel* labels[store::FieldCount] = {detailsrname,  detailsrtype,    detailsrphone,
                                         detailsrfax,   detailsraddress, detailsrsite,
                                         detailsremail, detailsrnotes};
    const store::ListingFields fields = session_.Card(index);
    for (int f = 0; f < store::FieldCount; ++f)
        labels[f]->setText(CardText(fields.values[static_cast<size_t>(f)]));
}

void PhoneBookWindow::SelectCurrent() {
    const std::optional<std::string> name = session_.CurrentName();
    if (!name)
        return;
    ProgramChange change(ResidentNameTag);
    ResidentName->setText(ui::FromBytes(*name));
    ShowCard(session_.State.CurrentIndex);
    ResidentName->selectAll();
}

void PhoneBookWindow::SetResidentNameQuietly(const QString& text) {
    ProgramChange change(ResidentNameTag);
    ResidentName->setText(text);
}

// ---- typed-name lookup ----

void PhoneBookWindow::ResidentNameChange() {
    LookupTypedName();
}

void PhoneBookWindow::LookupTypedName() {
    if (ResidentNameTag == 1)
        return;
    if (session_.LookupTyped(ui::ToBytes(ResidentName->text())) != session::Lookup::NotFound)
        UpdateNameWindow();
    ShowCard(session_.State.CurrentIndex);
}

// ---- keys ----

void PhoneBookWindow::Navigate(session::Move move) {
    session_.Navigate(move);
    UpdateNameWindow();
    SelectCurrent();
}

bool PhoneBookWindow::ResidentNameKeyDown(int key, Qt::KeyboardModifiers modifiers,
                                          uint32_t nativeScanCode) {
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    const bool mouse = QGuiApplication::mouseButtons() != Qt::NoButton;
    if (held == Qt::ShiftModifier && !mouse)
        return false;
    bool consumed = false;
    // The digit keys of the main row, by the physical key whatever the
    // layout types with it; by the key alone where the window system tells
    // no physical key.
    int digit = platform::MainRowDigit(nativeScanCode);
    if (nativeScanCode == 0 && !(modifiers & Qt::KeypadModifier) && key >= Qt::Key_1 &&
        key <= Qt::Key_9)
        digit = key - Qt::Key_0;
    if (held == Qt::ControlModifier && !mouse && digit != 0) {
        const int k = digit - 1;
        consumed = true; // the edit types no digit for it
        if (CityPopup->actions().size() > k)
            CityPopupItemClick(k);
    }
    const std::optional<session::Move> move = MoveOf(key);
    if (ResidentList->count() == 0 || !move)
        return consumed;
    Navigate(*move);
    // The page keys go on to the edit, where they do nothing.
    return key != Qt::Key_PageUp && key != Qt::Key_PageDown;
}

bool PhoneBookWindow::ResidentNameKeyPress(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        CompleteTypedWord();
        return true;
    }
    if (key == Qt::Key_Escape) {
        const prefs::EscapeKeyAction action = Preferences.EscapeAction;
        if (action == prefs::EscapeKeyAction::Minimize)
            showMinimized();
        else if (action == prefs::EscapeKeyAction::Close)
            close();
        return true;
    }
    return false;
}

void PhoneBookWindow::CompleteTypedWord() {
    const QString typed = ResidentName->text();
    const QString name = detailsrname->text();
    QString completed = name;
    if (name.size() > typed.size()) {
        const qsizetype space = name.indexOf(QLatin1Char(' '), typed.size());
        if (space >= 0)
            completed = name.left(space);
    }
    ResidentName->setText(completed);
    ResidentName->deselect();
    ResidentName->setCursorPosition(static_cast<int>(ResidentName->text().size()));
}

// ---- mouse ----

void PhoneBookWindow::ResidentListClick() {
    session_.ClickRow(MarkedRow());
    ResidentName->setFocus();
    SelectCurrent();
}

void PhoneBookWindow::ResidentListMouseDown() {
    ResidentListClick();
}

void PhoneBookWindow::FormMouseWheelDown() {
    if (busypanel->isVisibleTo(this))
        return;
    Navigate(session::Move::Down);
    ui::RunPendingMessages();
}

void PhoneBookWindow::FormMouseWheelUp() {
    if (busypanel->isVisibleTo(this))
        return;
    Navigate(session::Move::Up);
    ui::RunPendingMessages();
}

bool PhoneBookWindow::WheelEventSeen(QEvent* event) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    wheel->accept();
    // One listing per notch of a wheel, 120 units of angle: a touchpad's
    // small steps add up to notches, a fast flick gives several.
    constexpr int Notch = 120;
    const int delta = wheel->angleDelta().y();
    if ((delta < 0 && wheelRest_ > 0) || (delta > 0 && wheelRest_ < 0))
        wheelRest_ = 0; // a turn the other way starts afresh
    wheelRest_ += delta;
    for (; wheelRest_ <= -Notch; wheelRest_ += Notch)
        ui::Guarded(desktop_, [this] { FormMouseWheelDown(); });
    for (; wheelRest_ >= Notch; wheelRest_ -= Notch)
        ui::Guarded(desktop_, [this] { FormMouseWheelUp(); });
    return true;
}

void PhoneBookWindow::wheelEvent(QWheelEvent* event) {
    WheelEventSeen(event);
}

bool PhoneBookWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && watched == ResidentList->viewport())
        return WheelEventSeen(event);
    // A press below the rows is a press on the list as well; the list reports
    // presses on rows itself.
    if (event->type() == QEvent::MouseButtonPress && watched == ResidentList->viewport() &&
        !ResidentList->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid())
        ui::Guarded(desktop_, [this] { ResidentListMouseDown(); });
    if (event->type() == QEvent::KeyPress && watched == ResidentName) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool consumed = false;
        ui::Guarded(desktop_, [&] {
            consumed = ResidentNameKeyDown(key->key(), key->modifiers(), key->nativeScanCode());
            const bool characterKey =
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            if (!consumed && characterKey)
                consumed = ResidentNameKeyPress(key->key());
        });
        return consumed;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- toolbar popups ----

QPoint PhoneBookWindow::PopupPointFor(QWidget* button) const {
    QRect outer = frameGeometry();
    return QPoint(outer.left() + button->x() + button->width(),
                  outer.top() + button->y() + button->height());
}

void PhoneBookWindow::searchbtnClick() {
    searchpopup->popup(PopupPointFor(searchbtn));
}

void PhoneBookWindow::filebtnClick() {
    filepopup->popup(PopupPointFor(filebtn));
}

void PhoneBookWindow::helpbtnClick() {
    helppopup->popup(PopupPointFor(helpbtn));
}
