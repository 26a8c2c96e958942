#include "platform/windows/titlebar.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>
#include <QWidget>

#ifdef QUILLON_X11
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace platform::windows {

#ifdef QUILLON_X11
namespace {

// The Motif window manager hints, as window managers read them.
struct MotifHints {
    uint32_t flags, functions, decorations;
    int32_t inputMode;
    uint32_t status;
};
constexpr uint32_t HintsFunctions = 1u << 0, HintsDecorations = 1u << 1, FuncResize = 1u << 1,
                   FuncMove = 1u << 2, FuncMinimize = 1u << 3, FuncMaximize = 1u << 4,
                   FuncClose = 1u << 5, DecorBorder = 1u << 1, DecorResize = 1u << 2,
                   DecorTitle = 1u << 3, DecorMenu = 1u << 4, DecorMinimize = 1u << 5,
                   DecorMaximize = 1u << 6;
// WM_HINTS: nine values, the flags first; the initial state is the third.
constexpr uint32_t WmHintsLength = 9, StateHint = 1u << 1, NormalState = 1, IconicState = 3;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The hints of the window's native window, which exists once the window is
// about to show.
void WriteHints(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());

    const Qt::WindowFlags f = window->windowFlags();
    const bool fixed = window->minimumSize() == window->maximumSize();
    MotifHints hints{};
    hints.flags = HintsFunctions | HintsDecorations;
    hints.functions = FuncMove;
    hints.decorations = DecorBorder | DecorTitle;
    if (!fixed) {
        hints.functions |= FuncResize;
        hints.decorations |= DecorResize;
    }
    if (f & Qt::WindowSystemMenuHint)
        hints.decorations |= DecorMenu;
    if (f & Qt::WindowMinimizeButtonHint) {
        hints.functions |= FuncMinimize;
        hints.decorations |= DecorMinimize;
    }
    if ((f & Qt::WindowMaximizeButtonHint) && !fixed) {
        hints.functions |= FuncMaximize;
        hints.decorations |= DecorMaximize;
    }
    if (f & Qt::WindowCloseButtonHint)
        hints.functions |= FuncClose;
    // These replace the toolkit's own.
    const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
    if (motif != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, 5, &hints);

    // The state the window manager gives the window when it maps it (the
    // ICCCM's WM_HINTS: flags, input, initial state, ...): normal, unless
    // the window is being shown minimised.
    if (!(window->windowState() & Qt::WindowMinimized)) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, WmHintsLength),
            nullptr);
        if (reply && reply->format == 32 && reply->value_len >= 3) {
            auto* values = static_cast<uint32_t*>(xcb_get_property_value(reply));
            if ((values[0] & StateHint) && values[2] == IconicState) {
                values[2] = NormalState;
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS,
                                    XCB_ATOM_WM_HINTS, 32, reply->value_len, values);
            }
        }
        std::free(reply);
    }
    xcb_flush(c);
}

class HintsOnShow : public QObject {
public:
    explicit HintsOnShow(QWidget* window) : QObject(window), window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The toolkit sends this after it has made the native window and
        // before it maps it.
        if (watched == window_ && event->type() == QEvent::Show)
            WriteHints(window_);
        return false;
    }

private:
    QWidget* window_;
};

} // namespace
#endif

void KeepWindowManagerHints(QWidget* window) {
#ifdef QUILLON_X11
    if (!window || !window->isWindow())
        return;
    window->installEventFilter(new HintsOnShow(window));
    if (window->isVisible())
        WriteHints(window);
#else
    (void)window;
#endif
}

int TitleBarWidth(const QString& title) {
    // The icon and three buttons, each about a line high with room around
    // it and between them, and the title's own room at both ends: about
    // nine lines in all, as window managers draw them.
    QFont font = QGuiApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) + 9 * metrics.height() + 2 * metrics.averageCharWidth();
}

} // namespace platform::windows
