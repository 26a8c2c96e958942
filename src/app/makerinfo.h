// The maker's addresses, fixed at build time (the CMake settings
// MakerHomePage and MakerEmail), and the Support popup's captions that show
// them. The program reads them here and nowhere else.
#pragma once

#include "app/makersettings.h"

#include <QString>

namespace maker {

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
