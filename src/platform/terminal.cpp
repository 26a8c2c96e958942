/*
 * Switches off echo on the controlling terminal, reads one line byte by byte, and puts the saved
 * settings back before the line is returned.
 */
#include "terminal.h"

#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

std::optional<std::string> ReadHiddenLine(const std::string& prompt) {
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    termios before;
    if (::tcgetattr(fd, &before) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    termios hidden = before;
    hidden.c_lflag &= static_cast<tcflag_t>(~ECHO);
    // With ECHO off, ECHONL still echoes the newline, so the cursor leaves the prompt's line when
    // Enter is pressed.
    hidden.c_lflag |= ECHONL;
    ::tcsetattr(fd, TCSAFLUSH, &hidden);
    if (::write(fd, prompt.data(), prompt.size()) < 0) {
        // The prompt is a courtesy; the line is read all the same.
    }
    std::string line;
    char c;
    bool ended = false;
    while (::read(fd, &c, 1) == 1) {
        if (c == '\n') {
            ended = true;
            break;
        }
        line += c;
    }
    ::tcsetattr(fd, TCSAFLUSH, &before);
    ::close(fd);
    // End of input with nothing typed gives none, while Enter alone gives an empty string.
    if (!ended && line.empty())
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace platform
