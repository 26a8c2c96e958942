// The switches that tests, fuzzers and benchmarks turn in the program, all of
// them in one place; the program itself sets none of them and runs with their
// defaults:
//
//   InstallFileHooks   every call of the file layer passes these hooks first
//                      (none: the calls run)
//   SetLockWait        how long a change waits for another writer's lock
//                      (30 seconds)
//   SetKeptRecords     how a new copy of a list takes the records that keep
//                      their offsets (whole blocks through the kernel)
//   EndpointFolderVariable   the environment variable that puts the window
//                      endpoints in a folder of its own (unset: the session's
//                      folder); an environment variable, since the programs
//                      that tests start must see it too
//
// Each switch is process-wide and may be read on any thread: the search's
// worker threads pass the hook point while the user-interface thread runs,
// so the switches are atomic and the hooks themselves must be thread-safe.
// Set a switch before the calls it is meant for and set it back after them;
// an object given to InstallFileHooks must live until no call can reach it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace platform::filehooks {

// The hook point. Every open, read, write, copy, read hint, flush (of a file
// and of a folder), close, rename, link, removal and new folder that
// src/platform/files.cpp makes passes through it, so that a test can make a
// chosen call fail as the system would, or record the calls in their order.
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
    MakeFolder,  // a new folder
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
    // Before each call, on the thread that makes it (several at once during
    // a search): 0 lets it run; an errno value makes it fail with that
    // error, as the system would fail it, without running it.
    virtual int Before(const FileCall& call) = 0;
};

// Hooks for every later call (nullptr for none); returns the ones before.
FileHooks* InstallFileHooks(FileHooks* hooks);
// The hooks installed; null when there are none.
FileHooks* InstalledFileHooks();

// How long a change waits for another writer's lock before it gives up;
// returns the wait before. Tests shorten it.
std::chrono::milliseconds SetLockWait(std::chrono::milliseconds wait);
std::chrono::milliseconds LockWait();

// How a new copy of a list takes the old records that keep their offsets.
enum class KeptRecords {
    // Whole blocks of the file system through the kernel. The default.
    Blocks,
    // The same to the byte and however few, so that the shortest lists take
    // that way too (tests).
    Bytes,
    // Read and written like the records that move.
    Copied,
};
// The way of every later copy; returns the one before. For the tests and
// benchmarks that compare them.
KeptRecords SetKeptRecords(KeptRecords how);
KeptRecords KeptRecordsWay();

// The folder of the window endpoints when set and not empty, in place of the
// desktop session's own (src/platform/windows/endpointfolder.h); tests and
// side-by-side copies of the program use it.
inline constexpr const char* EndpointFolderVariable = "QUILLON_ENDPOINT_DIR";

} // namespace platform::filehooks
