// The one hook point of the file layer. Every open, read, write, copy, read
// hint, flush (of a file and of a folder), close, rename, link and removal that
// src/platform/files.cpp makes passes through it, so that a test can make a
// chosen call fail as the system would, or record the calls in their order.
// Only files.cpp and the tests include this header; the program installs
// nothing here.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace platform::filehooks {

enum class Call {
    Open,        // an existing file or folder
    Create,      // a new file
    Read,        // bytes of a file
    Write,       // bytes into a file
    Copy,        // bytes from another file, inside the kernel
    Advise,      // bytes of a file that will be read soon (a hint; never fails a caller)
    Flush,       // a file's bytes to disk
    FlushFolder, // a folder's entries to disk
    Close,       // a file
    Lock,        // the writer lock of a file (or of a scratch copy)
    Rename,      // path to other, over what other names
    Link,        // path put in place under the name other, where nothing is
    Remove,      // a name
    ListFolder,  // the names in a folder
};

// One call, before it is made. Paths are as the system takes them (UTF-8).
struct FileCall {
    FileCall(Call c, std::string_view p, std::string_view o = {}) : call(c), path(p), other(o) {}
    Call call;
    std::string_view path;
    // Rename and Link: the new name. Copy: the file copied from.
    std::string_view other;
    // Read, Write, Copy, Advise: the offset in path and the bytes asked for.
    uint64_t offset = 0;
    uint64_t size = 0;
    // Copy: the offset in other. Write: the bytes.
    uint64_t otherOffset = 0;
    const void* data = nullptr;
    // The call works on the new copy of a replacement: its creation, its
    // writes, its flush and close, and the rename (or link) that puts it in
    // place.
    bool scratch = false;
};

class FileHooks {
public:
    virtual ~FileHooks() = default;
    // Before each call: 0 lets it run; an errno value makes it fail with
    // that error, as the system would fail it, without running it.
    virtual int Before(const FileCall& call) = 0;
};

// Hooks for every later call (nullptr for none); returns the ones before.
FileHooks* InstallFileHooks(FileHooks* hooks);

// How long a change waits for another writer's lock before it gives up;
// returns the wait before. Tests shorten it.
std::chrono::milliseconds SetLockWait(std::chrono::milliseconds wait);

} // namespace platform::filehooks
