#include "ui/busyscope.h"

#include "ui/busyanimation.h"
#include "ui/formparts.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace ui {

namespace {

struct GuardedWindow {
    QWidget* window;
    InputGuard::Exception lets;
};

// Input the user gives a window; everything else (painting, timers, the
// messages of other programs) passes.
bool IsUserInput(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        // The title bar's close box; a close the program asks for itself
        // (a request to end from another program) goes through.
        return event->spontaneous();
    default:
        return false;
    }
}

// The window an event lands in: a popup menu counts as part of the window
// it was opened from, a dialog as a window of its own. The window system's
// own events (the close box) come to the window's handle first.
QWidget* LandsIn(QObject* target, const std::vector<GuardedWindow>& guarded) {
    if (auto* handle = qobject_cast<QWindow*>(target)) {
        for (const GuardedWindow& g : guarded)
            if (g.window->windowHandle() == handle)
                return g.window;
        return nullptr;
    }
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget)
        return nullptr;
    QWidget* top = widget->window();
    while (top && top->windowType() == Qt::Popup && top->parentWidget())
        top = top->parentWidget()->window();
    return top;
}

// The widget of the window that input coming to its native handle goes on
// to: the one under the pointer, or the one with the keyboard focus. What is
// no such input stays with the window itself.
QObject* GoesOnTo(QWidget* window, const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: {
        const QPoint at = static_cast<const QSinglePointEvent*>(event)->position().toPoint();
        QWidget* child = window->childAt(at);
        return child ? child : window;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->window() == window ? focus : window;
    }
    default:
        return window;
    }
}

class Filter : public QObject {
public:
    std::vector<GuardedWindow> guarded;

    bool eventFilter(QObject* target, QEvent* event) override {
        if (guarded.empty() || !IsUserInput(event))
            return false;
        QWidget* window = LandsIn(target, guarded);
        if (!window)
            return false;
        // The window system hands input to the window's native handle, which
        // passes it on to a widget: the exceptions are asked about that
        // widget. A button's release goes on to the widget that took its
        // press, and is judged there.
        QObject* receiver = target;
        if (qobject_cast<QWindow*>(target)) {
            if (event->type() == QEvent::MouseButtonRelease)
                return false;
            receiver = GoesOnTo(window, event);
        }
        for (const GuardedWindow& g : guarded) {
            if (g.window != window || (g.lets && g.lets(receiver, event)))
                continue;
            // A shortcut that is overridden does not fire; the key itself is
            // then swallowed as well.
            if (event->type() == QEvent::ShortcutOverride)
                event->accept();
            // A close box pressed now does not close the window.
            if (event->type() == QEvent::Close)
                event->ignore();
            return true;
        }
        return false;
    }
};

Filter& TheFilter() {
    static Filter* filter = [] {
        auto* f = new Filter;
        f->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(f);
        return f;
    }();
    return *filter;
}

} // namespace

InputGuard::InputGuard(QWidget* window, Exception lets) : window_(window) {
    TheFilter().guarded.push_back({window, std::move(lets)});
}

InputGuard::~InputGuard() {
    std::vector<GuardedWindow>& g = TheFilter().guarded;
    auto it = std::find_if(g.rbegin(), g.rend(),
                           [this](const GuardedWindow& e) { return e.window == window_; });
    if (it != g.rend())
        g.erase(std::next(it).base());
}

bool InputGuard::IsBusy(const QWidget* window) {
    const std::vector<GuardedWindow>& g = TheFilter().guarded;
    return std::any_of(g.begin(), g.end(),
                       [window](const GuardedWindow& e) { return e.window == window; });
}

BusyPanel::BusyPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("busypanel"));
    setGeometry(147, 120, 255, 83);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 64, 128));
    pal.setColor(QPalette::Light, QColor(80, 140, 200));
    pal.setColor(QPalette::Dark, QColor(0, 30, 60));
    setPalette(pal);

    busymessage_ = new QLabel(QStringLiteral("Busy"), this);
    busymessage_->setObjectName(QStringLiteral("busymessage"));
    busymessage_->setTextFormat(Qt::PlainText);
    busymessage_->setGeometry(4, 4, 247, 20);
    busymessage_->setAlignment(Qt::AlignCenter);
    busymessage_->setFont(PixelFont(QStringLiteral("Arial"), 13));
    QPalette text = busymessage_->palette();
    text.setColor(QPalette::WindowText, Qt::white);
    busymessage_->setPalette(text);

    busyanimate_ = new BusyAnimation(this);
    busyanimate_->setObjectName(QStringLiteral("busyanimate"));
    busyanimate_->setGeometry(103, 27, 48, 50);
    hide();
}

BusyScope::BusyScope(BusyPanel* panel, const QString& text) : panel_(panel) {
    guard_.emplace(panel->window());
    hourglass_.emplace();
    panel_->show();
    panel_->Animation()->Start();
    panel_->Message()->setText(text);
    panel_->window()->repaint();
}

BusyScope::~BusyScope() {
    End();
}

void BusyScope::End() {
    if (!guard_)
        return;
    hourglass_.reset();
    panel_->hide();
    panel_->Animation()->Stop();
    guard_.reset();
}

} // namespace ui
