// The maker's addresses, fixed at build time, and the Support popup's
// captions that show them.
#pragma once

#include <QString>

namespace maker {

inline constexpr const char* MakerHomePage = "http://www.torvicsoft.example";
inline constexpr const char* MakerEmail = "support@torvicsoft.example";

// "Home Page (" + the home page without its "http://" + ")".
inline QString HomePageCaption() {
    QString page = QString::fromUtf8(MakerHomePage);
    if (page.startsWith(QStringLiteral("http://")))
        page = page.mid(7);
    return QStringLiteral("Home Page (") + page + QStringLiteral(")");
}

// "E-Mail (" + the maker's e-mail address + ")".
inline QString EmailCaption() {
    return QStringLiteral("E-Mail (") + QString::fromUtf8(MakerEmail) + QStringLiteral(")");
}

} // namespace maker
