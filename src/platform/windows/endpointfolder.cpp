#include "platform/windows/endpointfolder.h"

#include "platform/filehooks.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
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

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A display name as part of a folder name: letters, digits, "-" and "." stay,
// every other byte becomes "_" and two hex digits, so no two names meet and
// none leaves the folder. A long name is cut and told apart by its hash.
std::string SafeName(const std::string& name) {
    constexpr std::size_t Longest = 32;
    static const char* const hex = "0123456789abcdef";
    std::string safe;
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.') {
            safe.push_back(static_cast<char>(c));
        } else {
            safe.push_back('_');
            safe.push_back(hex[c >> 4]);
            safe.push_back(hex[c & 15]);
        }
    }
    if (safe.size() <= Longest)
        return safe;
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (unsigned char c : name)
        hash = (hash ^ c) * 1099511628211ull;
    std::string tail;
    for (int shift = 60; shift >= 0; shift -= 4)
        tail.push_back(hex[(hash >> shift) & 15]);
    return safe.substr(0, Longest - 1 - tail.size()) + "-" + tail;
}

bool AllDigits(const std::string& s) {
    return !s.empty() && s.size() <= 9 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The X display as the server names it, by its host and its number: the
// screen, the protocol and the host "unix" (this machine, as no host) say
// nothing of which server it is, so ":77.0", "unix:77" and "unix/:77" are all
// ":77". A name of another form stays as it is.
std::string XServerName(const std::string& display) {
    std::string name = display;
    for (const char* protocol : {"unix/", "tcp/", "inet/", "inet6/"})
        if (name.rfind(protocol, 0) == 0)
            name = name.substr(std::strlen(protocol));
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos)
        return display;
    std::string host = name.substr(0, colon);
    const std::string rest = name.substr(colon + 1);
    const std::size_t dot = rest.find('.');
    const std::string number = rest.substr(0, dot);
    if (!AllDigits(number) || (dot != std::string::npos && !AllDigits(rest.substr(dot + 1))))
        return display;
    if (host == "unix")
        host.clear();
    return host + ":" + std::to_string(std::stoul(number));
}

// The desktop session the windows show on: "-w-" and its Wayland display,
// else "-x-" and its X display; empty without a display.
std::string SessionSuffix() {
    std::string wayland = Variable("WAYLAND_DISPLAY");
    if (!wayland.empty())
        return "-w-" + SafeName(wayland);
    std::string x = Variable("DISPLAY");
    if (!x.empty())
        return "-x-" + SafeName(XServerName(x));
    return "";
}

// The user's home folder: $HOME, else the one the user database names; ""
// when neither names one.
std::string HomeFolder() {
    std::string home = Variable("HOME");
    if (!home.empty() && home[0] == '/')
        return home;
    const passwd* user = ::getpwuid(::geteuid());
    return user && user->pw_dir && user->pw_dir[0] == '/' ? user->pw_dir : "";
}

// The user's cache folder ($XDG_CACHE_HOME, else ~/.cache), made when
// missing. It may be a link; the folder it names must be the user's, and no
// one else may write in it, so that no one else can put or take a folder in
// it.
bool CacheFolder(std::string& dir, std::string* error) {
    std::string cache = Variable("XDG_CACHE_HOME");
    if (cache.empty() || cache[0] != '/') {
        const std::string home = HomeFolder();
        if (home.empty())
            return Refuse(error, "there is no private folder for the window endpoints: neither "
                                 "XDG_RUNTIME_DIR nor a home folder is set");
        cache = WithoutTrailingSlashes(home) + "/.cache";
    }
    cache = WithoutTrailingSlashes(cache);
    if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST)
        return Refuse(error, "cannot create \"" + cache + "\": " + std::strerror(errno));
    struct stat st {};
    if (::stat(cache.c_str(), &st) != 0)
        return Refuse(error, "cannot read \"" + cache + "\": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return Refuse(error, "\"" + cache + "\" is not a folder");
    if (st.st_uid != ::geteuid())
        return Refuse(error, "\"" + cache + "\" belongs to another user");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return Refuse(error, "\"" + cache + "\" can be written by other users");
    dir = cache;
    return true;
}

// This machine's name as part of a folder name: a home folder may be shared
// by several machines, whose displays have the same names.
std::string MachineName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return SafeName(name);
}

// The folder the endpoints go in (see the header); empty when none can be
// chosen (error then says why).
std::string ChooseFolder(std::string* error) {
    std::string chosen = Variable(filehooks::EndpointFolderVariable);
    if (!chosen.empty())
        return WithoutTrailingSlashes(chosen);
    std::string runtime = Variable("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime[0] == '/') {
        std::string base = WithoutTrailingSlashes(runtime);
        if (IsPrivateFolder(base, nullptr))
            return base + "/quillon-windows" + SessionSuffix();
    }
    std::string cache;
    if (!CacheFolder(cache, error))
        return "";
    return cache + "/quillon-windows-" + MachineName() + SessionSuffix();
}

} // namespace

std::string EndpointFolder(std::string* error) {
    std::string dir = ChooseFolder(error);
    if (dir.empty() || !EnsurePrivateFolder(dir, error))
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
