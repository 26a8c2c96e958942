// Addresses and calls handed to the desktop's handlers.
#include "platform/desktop/realdesktop.h"

#include "shared/codepage.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

void RealDesktop::OpenAddress(const std::string& text) {
    // openUrl's result is dropped, since the interface has no way to pass a failure on.
    QDesktopServices::openUrl(QUrl(QString::fromStdString(shared::CodePageToUtf8(text))));
}

// Only the number reaches the handler, 123 as tel:123; the other three texts are ignored.
void RealDesktop::RequestCall(const std::string& number, const std::string&, const std::string&,
                              const std::string&) {
    QDesktopServices::openUrl(
        QUrl(QStringLiteral("tel:") + QString::fromStdString(shared::CodePageToUtf8(number))));
}

} // namespace platform
