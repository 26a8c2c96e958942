// Addresses and calls handed to the desktop's handlers. The request texts
// become safe addresses first (platform/desktopaddress.h); the handler is
// started on its own, so the window never waits for it, and whatever it
// says or however it ends, nothing comes back.
#include "platform/desktop/realdesktop.h"

#include "platform/desktopaddress.h"

#include <QString>

#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
#include <QDesktopServices>
#include <QUrl>
#else
#include <QProcess>
#include <QStringList>
#endif

namespace platform {

namespace {

// Hands an address to the desktop's handler of its scheme.
void OpenWithHandler(const std::string& address) {
    const QString url = QString::fromLatin1(address.data(), static_cast<qsizetype>(address.size()));
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
#else
    // The freedesktop opener finds the handler registered for the scheme
    // (x-scheme-handler/tel, /mailto, /http). Its argument always begins
    // with the scheme, so it is never taken for an option or a file.
    QProcess opener;
    opener.setProgram(QStringLiteral("xdg-open"));
    opener.setArguments({url});
    opener.setStandardInputFile(QProcess::nullDevice());
    opener.setStandardOutputFile(QProcess::nullDevice());
    opener.setStandardErrorFile(QProcess::nullDevice());
    opener.startDetached();
#endif
}

} // namespace

void RealDesktop::OpenAddress(const std::string& text) {
    if (std::optional<std::string> address = AddressForOpen(text))
        OpenWithHandler(*address);
}

// The dialer is given only the number: the application name, the called
// party and the comment have no place in a tel: address.
void RealDesktop::RequestCall(const std::string& number, const std::string&, const std::string&,
                              const std::string&) {
    if (std::optional<std::string> address = AddressForCall(number))
        OpenWithHandler(*address);
}

} // namespace platform
