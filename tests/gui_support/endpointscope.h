// Gives a test its own endpoint folder, so the windows it registers and
// looks for are its own and never those of the user's running programs.
#pragma once

#include "support/tempdir.h"

#include <QByteArray>
#include <QtGlobal>

#include <string>

namespace testsupport {

class EndpointScope {
public:
    EndpointScope()
        : wasSet_(qEnvironmentVariableIsSet("QUILLON_ENDPOINT_DIR")),
          previous_(qgetenv("QUILLON_ENDPOINT_DIR")) {
        qputenv("QUILLON_ENDPOINT_DIR", QByteArray::fromStdString(Folder()));
    }
    ~EndpointScope() {
        if (wasSet_)
            qputenv("QUILLON_ENDPOINT_DIR", previous_);
        else
            qunsetenv("QUILLON_ENDPOINT_DIR");
    }
    EndpointScope(const EndpointScope&) = delete;
    EndpointScope& operator=(const EndpointScope&) = delete;

    // The endpoint folder (created by the first endpoint), ending in "/".
    std::string Folder() const { return dir_.File("windows/"); }
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
    bool wasSet_;
    QByteArray previous_;
};

} // namespace testsupport
