// The program's errors: each carries a kind, on which callers branch, and the
// text that the user is shown, which no caller compares.
#pragma once

#include <stdexcept>
#include <string>

namespace shared {

enum class ErrorKind {
    // A failure of the system that no other kind names.
    Io,
    // Nothing is at the path.
    NotFound,
    // Something is at the path, but no regular file: a folder, a FIFO, a
    // device, a symbolic link that names no file.
    NotAFile,
    // Something of that name is there already where a new file was to be
    // made.
    Exists,
    // The system does not allow it, or the file is read-only.
    Permission,
    // The file system is full, or the user's quota is used up.
    NoSpace,
    // Another program holds the file's writer lock.
    Busy,
    // The file changed between the read that an operation relies on and the
    // operation.
    Changed,
    // A file's content is not what its format says it must be.
    Corrupt,
    // A value given to an operation is refused (a text, a number, a name).
    InvalidInput,
};

class Error : public std::runtime_error {
public:
    // An error of the kind Io, with no system error number.
    explicit Error(const std::string& message) : Error(ErrorKind::Io, message) {}
    // systemError: the system's error number (errno) where the system gave
    // one, else 0.
    Error(ErrorKind kind, const std::string& message, int systemError = 0)
        : std::runtime_error(message), kind_(kind), systemError_(systemError) {}

    ErrorKind Kind() const noexcept { return kind_; }
    int SystemError() const noexcept { return systemError_; }

private:
    ErrorKind kind_;
    int systemError_;
};

} // namespace shared
