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

#include <algorithm>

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

// A record number moved forward, at most the last of count records. Sums are
// taken in 64 bits: near the largest count they pass the 32-bit range.
int32_t Below(int64_t wanted, int32_t count) {
    return static_cast<int32_t>(std::min<int64_t>(wanted, int64_t{count} - 1));
}

bool IsNavigationKey(int key) {
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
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
    shared::BrowserState& s = State;
    if (s.CurrentIndex < 0)
        s.CurrentIndex = 0;
    if (s.TopIndex < 0)
        s.TopIndex = 0;
    if (s.ListingCount == 0) {
        ResidentList->clear();
        return;
    }
    if (s.ListingCount <= s.VisibleRows)
        s.VisibleRows = s.ListingCount;
    if (int64_t{s.TopIndex} + s.VisibleRows > s.ListingCount)
        s.TopIndex = s.ListingCount - s.VisibleRows;

    bool filled = s.FilledTop == s.TopIndex && s.FilledCount == s.ListingCount &&
                  s.FilledFile == CurrentListFile();
    if (alwaysRead || !filled) {
        // Until the rows are in, the window counts as not read: a read that
        // fails part way makes the next fill read again.
        s.FilledFile.clear();
        s.FilledCount = -1;
        {
            UpdatesSuspended suspended(ResidentList);
            ResidentList->clear();
            std::vector<std::string> names = Store.ReadNameWindow(s.TopIndex, s.VisibleRows);
            for (const std::string& name : names)
                ResidentList->addItem(ui::FromBytes(name));
        }
        s.FilledTop = s.TopIndex;
        s.FilledCount = s.ListingCount;
        s.FilledFile = CurrentListFile();
    }

    int r = s.CurrentIndex - s.TopIndex;
    if (r >= 0 && r < s.VisibleRows && r < ResidentList->count()) {
        ResidentList->setCurrentRow(r);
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
    if (index >= 0 && index <= State.ListingCount - 1) {
        store::ListingFields fields = Store.ReadCard(index);
        for (int f = 0; f < store::FieldCount; ++f)
            labels[f]->setText(CardText(fields.values[static_cast<size_t>(f)]));
    } else {
        for (QLabel* label : labels)
            label->setText(QString());
    }
}

void PhoneBookWindow::SelectCurrent() {
    if (State.ListingCount == 0 || State.CurrentIndex < 0)
        return;
    ProgramChange change(ResidentNameTag);
    ResidentName->setText(ui::FromBytes(Store.ReadListingName(State.CurrentIndex)));
    ShowCard(State.CurrentIndex);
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
    shared::BrowserState& s = State;
    const std::string typed = ui::ToBytes(ResidentName->text());
    const int32_t length = static_cast<int32_t>(typed.size());
    if (length == 0) {
        s.TopIndex = 0;
        s.CurrentIndex = 0;
        UpdateNameWindow();
        ShowCard(s.CurrentIndex);
        return;
    }
    const uint8_t c = static_cast<uint8_t>(typed[0]);
    int32_t start = Store.Index.first[c];
    const int32_t end = Store.Index.last[c];
    // While the user keeps typing, the scan goes on from the previous match.
    // It only may when the text grew from the text of that match.
    const bool grew =
        length > s.LastTypedLength && typed.compare(0, lastTypedText_.size(), lastTypedText_) == 0;
    if (grew && start < s.LastMatch)
        start = s.LastMatch;
    s.LastTypedLength = length;
    lastTypedText_ = typed;
    if (Store.Index.first[c] != -1 && start <= end) {
        int32_t found = Store.FindTypedName(typed, start, end);
        if (found >= 0) {
            s.TopIndex = found;
            s.CurrentIndex = found;
            UpdateNameWindow();
        }
    }
    s.LastMatch = s.CurrentIndex;
    ShowCard(s.CurrentIndex);
}

// ---- keys ----

void PhoneBookWindow::ApplyNavigationKey(int key) {
    shared::BrowserState& s = State;
    switch (key) {
    case Qt::Key_PageUp:
        s.CurrentIndex = std::max(s.CurrentIndex - (s.VisibleRows - 1), 0);
        if (s.CurrentIndex < s.TopIndex)
            s.TopIndex = s.CurrentIndex;
        break;
    case Qt::Key_PageDown:
        s.CurrentIndex = Below(int64_t{s.CurrentIndex} + (s.VisibleRows - 1), s.ListingCount);
        if (int64_t{s.CurrentIndex} > int64_t{s.TopIndex} + s.VisibleRows - 1)
            s.TopIndex = s.CurrentIndex - (s.VisibleRows - 1);
        break;
    case Qt::Key_End:
        s.CurrentIndex = s.ListingCount - 1;
        s.TopIndex = s.ListingCount - s.VisibleRows;
        break;
    case Qt::Key_Home:
        s.CurrentIndex = 0;
        s.TopIndex = 0;
        break;
    case Qt::Key_Up:
        s.CurrentIndex = std::max(s.CurrentIndex - 1, 0);
        if (s.CurrentIndex < s.TopIndex)
            s.TopIndex = s.CurrentIndex;
        break;
    case Qt::Key_Down:
        s.CurrentIndex = Below(int64_t{s.CurrentIndex} + 1, s.ListingCount);
        if (int64_t{s.CurrentIndex} > int64_t{s.TopIndex} + s.VisibleRows - 1)
            s.TopIndex = s.CurrentIndex - s.VisibleRows + 1;
        break;
    default:
        break;
    }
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
    if (ResidentList->count() == 0 || !IsNavigationKey(key))
        return consumed;
    ApplyNavigationKey(key);
    UpdateNameWindow();
    SelectCurrent();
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
    State.CurrentIndex = State.TopIndex + MarkedRow();
    ResidentName->setFocus();
    SelectCurrent();
}

void PhoneBookWindow::ResidentListMouseDown() {
    ResidentListClick();
}

void PhoneBookWindow::FormMouseWheelDown() {
    if (busypanel->isVisibleTo(this))
        return;
    ApplyNavigationKey(Qt::Key_Down);
    UpdateNameWindow();
    SelectCurrent();
    ui::RunPendingMessages();
}

void PhoneBookWindow::FormMouseWheelUp() {
    if (busypanel->isVisibleTo(this))
        return;
    ApplyNavigationKey(Qt::Key_Up);
    UpdateNameWindow();
    SelectCurrent();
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
