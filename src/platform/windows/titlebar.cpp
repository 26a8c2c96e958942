#include "platform/windows/titlebar.h"

#include <QGuiApplication>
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

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace
#endif

void ShowAskedTitleBarButtons(QWidget* window) {
#ifdef QUILLON_X11
    if (!window || !window->isWindow() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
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
    const xcb_atom_t atom = Atom(c, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE)
        return;
    // The native window exists from here on, with the toolkit's own hints,
    // which these replace.
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom, atom, 32, 5, &hints);
    xcb_flush(c);
#else
    (void)window;
#endif
}

} // namespace platform::windows
