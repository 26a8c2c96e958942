// Where the window endpoints of the current user live, and whose they are.
//
// Every top-level window that other programs must find listens on a local
// socket in one folder per user. The folder must be a real folder (not a
// link), owned by the user and open to the user alone (mode 0700); any other
// folder is refused, so no other user can list or reach the windows.
//
// The folder is, in this order of choice:
//   - $QUILLON_ENDPOINT_DIR when set (tests and side-by-side copies use it;
//     platform/filehooks.h);
//   - $XDG_RUNTIME_DIR/quillon-windows<session> when XDG_RUNTIME_DIR is
//     itself a private folder of the user;
//   - else <cache>/quillon-windows-<machine><session> in the user's cache
//     folder <cache> ($XDG_CACHE_HOME, else ~/.cache; made when missing),
//     which must be the user's and written by no one else; <machine> is this
//     machine's name, since a home folder may be shared by several.
// Never a folder of a name that another user could take first (as in /tmp):
// where no such folder can be had, there is none.
// <session> names the desktop the windows show on, so that programs on
// another display of the same user are never seen: "-w-" and the Wayland
// display ($WAYLAND_DISPLAY), else "-x-" and the X display ($DISPLAY) by its
// host and number (":0.0" and "unix:0" are ":0"), each made safe for a
// folder name ("-x-_3a0" for ":0"); nothing without a display. A missing folder is created with
// mode 0700; its parent must exist.
#pragma once

#include <string>

namespace platform::windows {

// The endpoint folder, ending in "/", created when missing; empty when the
// folder cannot be made or is refused (error then says why).
std::string EndpointFolder(std::string* error = nullptr);

// True when path is a socket file owned by the current user (the link itself
// is looked at, never its target).
bool IsOwnSocket(const std::string& path);

// True when the process at the other end of the connected local socket runs
// as the current user. Where the system cannot tell, the folder check alone
// guards the endpoints.
bool PeerIsCurrentUser(long long socketDescriptor);

// Removes a socket file left behind by a program that has ended.
void RemoveDeadSocket(const std::string& path);

} // namespace platform::windows
