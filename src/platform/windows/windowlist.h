// The top-level windows of the user's programs, as other programs see them:
// listing them with their titles, sending them messages and bringing one to
// the foreground. Only windows with an endpoint (windowendpoint.h) in the
// user's endpoint folder take part; another user's windows are never seen.
#pragma once

#include "platform/windows/windowendpoint.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::windows {

// How long a program waits for a window that does not answer.
inline constexpr int DefaultWaitMs = 1500;
// A title is read into a buffer of 255 characters, so at most 254 of it.
inline constexpr std::size_t TitleBufferChars = 255;

// Every listening window in the order the windows were created, each with
// its title read at this moment. A window whose program has ended is left
// out and its socket file removed; one that does not tell its title in time
// is listed with an empty title. The windows are asked all at once, so the
// listing takes at most waitMs however many of them do not answer.
std::vector<WindowInfo> ListTopLevelWindows(int waitMs = DefaultWaitMs);

// Sends a message and waits for the handler's answer; nothing when the
// window does not exist, does not answer within waitMs, or closes the
// connection without answering. A window of the calling thread is handled
// directly, as the window system does.
std::optional<int32_t> SendWindowMessage(WindowHandle window, uint32_t msg, int64_t wparam,
                                         int64_t lparam, int waitMs = DefaultWaitMs);

// Sends a message that carries bytes (at most protocol::MaxDataBytes) and
// waits for its answer, as SendWindowMessage does.
std::optional<int32_t> SendWindowData(WindowHandle window, uint32_t msg, int64_t wparam,
                                      const std::string& data, int waitMs = DefaultWaitMs);

// Asks the window's program to raise and activate it; true when the program
// took the request.
bool SetForegroundWindow(WindowHandle window, int waitMs = DefaultWaitMs);

} // namespace platform::windows
