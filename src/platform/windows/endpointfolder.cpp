#include "platform/windows/endpointfolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::windows {

namespace {

bool Refuse(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    return false;
}

// True when dir is a folder (not a link) of the current user with mode 0700.
bool IsPrivateFolder(const std::string& dir, std::string* error) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0)
        return Refuse(error, "cannot read \"" + dir + "\": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return Refuse(error, "\"" + dir + "\" is not a folder");
    if (st.st_uid != ::geteuid())
        return Refuse(error, "\"" + dir + "\" belongs to another user");
    if ((st.st_mode & 07777) != 0700)
        return Refuse(error, "\"" + dir + "\" is open to other users");
    return true;
}

bool EnsurePrivateFolder(const std::string& dir, std::string* error) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return Refuse(error, "cannot read \"" + dir + "\": " + std::strerror(errno));
        if (::mkdir(dir.c_str(), 0700) == 0) {
            // The creation mask may have taken bits the user needs.
            ::chmod(dir.c_str(), 0700);
        } else if (errno != EEXIST) {
            return Refuse(error, "cannot create \"" + dir + "\": " + std::strerror(errno));
        }
    }
    return IsPrivateFolder(dir, error);
}

std::string WithoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string ChooseFolder() {
    const char* chosen = std::getenv("QUILLON_ENDPOINT_DIR");
    if (chosen && *chosen)
        return WithoutTrailingSlashes(chosen);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        std::string base = WithoutTrailingSlashes(runtime);
        if (IsPrivateFolder(base, nullptr))
            return base + "/quillon-windows";
    }
    return "/tmp/quillon-windows-" + std::to_string(::geteuid());
}

} // namespace

std::string EndpointFolder(std::string* error) {
    std::string dir = ChooseFolder();
    if (!EnsurePrivateFolder(dir, error))
        return {};
    return dir + "/";
}

bool IsOwnSocket(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

bool PeerIsCurrentUser(long long socketDescriptor) {
#ifdef SO_PEERCRED
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::geteuid();
#else
    (void)socketDescriptor;
    return true;
#endif
}

void RemoveDeadSocket(const std::string& path) {
    if (IsOwnSocket(path))
        ::unlink(path.c_str());
}

} // namespace platform::windows
