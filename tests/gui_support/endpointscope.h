// Gives a test its own endpoint folder, so the windows it registers and
// looks for are its own and never those of the user's running programs.
#pragma once

#include "platform/filehooks.h"
#include "support/tempdir.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Sets environment variables (nothing: unsets) until the scope ends.
class EnvironmentScope {
public:
    EnvironmentScope() = default;
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;
    void Set(const char* name, std::optional<std::string> value) {
        if (qEnvironmentVariableIsSet(name))
            saved_.push_back({name, qgetenv(name)});
        else
            saved_.push_back({name, std::nullopt});
        if (value)
            qputenv(name, QByteArray::fromStdString(*value));
        else
            qunsetenv(name);
    }
    ~EnvironmentScope() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

// A desktop session of its own: the endpoint folder is chosen as the program
// chooses it, in a private runtime folder of the test, for the given displays.
class SessionScope {
public:
    SessionScope(std::optional<std::string> wayland, std::optional<std::string> x) {
        env_.Set(platform::filehooks::EndpointFolderVariable, std::nullopt);
        env_.Set("XDG_RUNTIME_DIR", runtime_.Path());
        SetDisplays(std::move(wayland), std::move(x));
    }
    // Another session of the same user (the runtime folder is per user).
    void SetDisplays(std::optional<std::string> wayland, std::optional<std::string> x) {
        env_.Set("WAYLAND_DISPLAY", std::move(wayland));
        env_.Set("DISPLAY", std::move(x));
    }
    const TempDir& Runtime() const { return runtime_; }

private:
    TempDir runtime_;
    EnvironmentScope env_;
};

class EndpointScope {
public:
    EndpointScope() { env_.Set(platform::filehooks::EndpointFolderVariable, Folder()); }
    EndpointScope(const EndpointScope&) = delete;
    EndpointScope& operator=(const EndpointScope&) = delete;

    // The endpoint folder (created by the first endpoint), ending in "/".
    std::string Folder() const { return dir_.File("windows/"); }
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
    EnvironmentScope env_;
};

} // namespace testsupport
