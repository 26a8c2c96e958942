// File operations of the platform layer. Nothing outside src/platform calls
// the operating system's file API directly.
#pragma once

#include "shared/error.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A file error of the platform: its text names the operation, the file and
// the system's reason; its kind says what went wrong, and the system's error
// number is kept where there is one.
class FileError : public shared::Error {
public:
    using shared::Error::Error;
};

// True when a regular file (not a folder) exists at path.
bool FileExists(const std::string& path);
// Size of the regular file at path; throws FileError.
uint64_t FileSize(const std::string& path);
// Whole content of a file; throws FileError.
std::string ReadWholeFile(const std::string& path);
// Read-only in the specified sense: the owner has no write permission.
bool IsReadOnly(const std::string& path);
void ClearReadOnly(const std::string& path);
// Deletes a file; returns false when it cannot.
bool DeleteFile(const std::string& path);
// Creates a new file with the given content, written whole and flushed under a
// scratch name and then put in place only where nothing of that name is; fails
// (FileError) when something of that name exists or it cannot be created.
void CreateNewFile(const std::string& path, const std::string& content);
// True when a new file can be made in the folder (tried, then removed).
bool CanCreateFilesIn(const std::string& folder);
// Makes a folder for the user alone (mode 0700) in a folder that exists;
// true when a folder is at path afterwards, also one that was there before.
bool MakeFolder(const std::string& path);
// What a path names: a symbolic link stands for the file it names.
enum class FileType {
    Nothing,
    File,
    Folder,
    Fifo,
    Device,
    Socket,
    // A symbolic link that names no file.
    DanglingLink,
    // Anything else the system may have.
    Other,
};
FileType WhatIsAt(const std::string& path);
// A type as messages name it: "a file", "a folder", "a FIFO", "a device",
// "a socket", "a symbolic link that names no file", "no regular file" or
// "nothing".
std::string Describe(FileType type);
// What a path names, as far as telling a change of it goes: the file (device
// and inode, so that a file renamed over it counts), its size and the times
// of its last change. Equal stamps mean the file was not seen to change.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified = 0, changed = 0; // nanoseconds
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified == o.modified && changed == o.changed;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
// The stamp of the regular file at path (exists false when there is none);
// never fails.
FileStamp StampOf(const std::string& path);

// True when both paths name the same existing file (device and inode), by
// whatever path each reaches it.
bool SameFile(const std::string& a, const std::string& b);
// The folder part of a path, up to and including the last "/" ("" when none).
std::string FolderOf(const std::string& path);

// Told while a change waits for another program's writer lock, so that a
// window can go on painting and say why it waits.
class LockWaiter {
public:
    virtual ~LockWaiter() = default;
    // About every 50 ms while the lock is held elsewhere.
    virtual void StillWaiting() = 0;
    // Once the wait is over, whether the lock was taken or not.
    virtual void DoneWaiting() = 0;
};

// One opening of a regular file, closed by the destructor. Reads are
// positioned; nothing is buffered. A path that names no regular file (a
// folder, a FIFO, a device) is refused with a message that says what it is.
class OpenFile {
public:
    enum class Mode {
        Read,
        ReadWrite,
        // Reading and writing under the file's writer lock, so that one change
        // at a time works on a file, across processes. The lock is exclusive
        // and advisory; a change that finds it taken waits for it, bounded,
        // then fails with a message that says so. It is held on the file the
        // path names once it is taken (a file replaced meanwhile is opened and
        // locked anew) until the opening closes, over the file's replacement.
        Change,
    };
    // A change that waits for the lock tells waiter, if there is one.
    OpenFile(const std::string& path, Mode mode, LockWaiter* waiter = nullptr);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    uint64_t Size() const;
    // Reads exactly n bytes at offset; a read beyond the end is a FileError.
    void ReadAt(uint64_t offset, void* data, std::size_t n) const;
    // Reads up to n bytes at offset; returns how many were read.
    std::size_t ReadSomeAt(uint64_t offset, void* data, std::size_t n) const;
    void WriteAt(uint64_t offset, const void* data, std::size_t n);
    // Puts what was written on the disk before it returns.
    void Flush();
    // Tells the system that n bytes at offset will be read soon, so that it
    // fetches the parts of several such reads at once; never fails.
    void WillRead(uint64_t offset, uint64_t n) const;
    // The unit in which the file's file system keeps (and can share) its
    // bytes: a power of two of at least 4096 bytes.
    uint64_t BlockSize() const;
    int Descriptor() const { return fd_; }
    const std::string& Path() const { return path_; }

private:
    friend class FileReplacement;
    void Open(Mode mode);
    bool TakeLock(int64_t deadlineMs, LockWaiter* waiter);
    bool StillNamed() const;
    void Close();

    std::string path_;
    std::string os_;
    int fd_ = -1;
};

// A new copy of a target file, written in the target's own folder under a
// unique name. Commit() flushes it, renames it over the target and flushes the
// folder; the target is never deleted or truncated first. A replacement that
// is destroyed without Commit() (an error on the way) removes its scratch
// file, so a failure at any step leaves the target as it was.
//
// The target is the file a symbolic link names (the link stays a link). A
// read-only target, one with more than one name (hard links, which a rename
// would part) and a name that is no regular file (a folder, a FIFO, a device,
// a link that names no file) are refused with nothing written. The
// replacement holds the target's writer lock until it ends, and first removes
// the scratch copies of the same target that no live writer holds (left by a
// writer that was killed); its own scratch copy is locked while it lives.
class FileReplacement {
public:
    // A new copy of target, which need not exist yet.
    explicit FileReplacement(const std::string& target);
    // A new copy of the file that changing holds under its writer lock
    // (opened with OpenFile::Mode::Change), at least as large as that file:
    // refused at once (NoSpace) where the folder has no room for it.
    explicit FileReplacement(const OpenFile& changing);
    // A new file, put in place at Commit() only where nothing of that name
    // is; never replaces anything.
    struct NewOnly {};
    FileReplacement(const std::string& target, NewOnly);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void Write(const void* data, std::size_t n);
    void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
    // Overwrites bytes already written (the head of a list after its records).
    void WriteAt(uint64_t offset, const void* data, std::size_t n);
    // Appends n bytes of source from offset, inside the kernel where it can.
    void CopyFrom(const OpenFile& source, uint64_t offset, uint64_t n);
    // Writes n bytes of source from offset at offset at of the new copy,
    // inside the kernel where it can: a file system that shares blocks
    // between files (XFS with reflink, btrfs) shares the whole blocks whose
    // bytes keep their offsets instead of writing them. Where the kernel does
    // not offer it for these files, the bytes pass through a buffer.
    void CopyAt(const OpenFile& source, uint64_t offset, uint64_t at, uint64_t n);
    uint64_t Written() const { return written_; }
    // Refuses (a FileError of kind NoSpace) a new copy of size bytes that the
    // folder has no room for, before any of it is written.
    void Reserve(uint64_t size);
    // The new copy may be started as a program by whoever may read it.
    void MakeExecutable();
    void Commit();

private:
    void Begin(const OpenFile* target);
    void CreateScratch(unsigned mode);
    // Fails the making of the new copy with the system's error err.
    // Closes and removes the new copy unless it was put in place.
    void Discard();

    std::unique_ptr<OpenFile> lock_;
    std::string target_;
    // The file replaced, as the system names it: the path with every
    // symbolic link resolved.
    std::string targetOs_;
    std::string scratch_;
    bool newOnly_ = false;
    int fd_ = -1;
    uint64_t written_ = 0;
    bool committed_ = false;
    std::vector<char> buffer_;
};

// A file of passing data beside a target (the sorted runs of an import),
// written from its start and read back, in the target's folder under a name
// of the target's scratch copies and locked while it lives: a writer killed
// midway leaves it for the target's next replacement to remove. It is
// removed when it goes; nothing of it is flushed.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& target);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Appends n bytes.
    void Append(const void* data, std::size_t n);
    // Reads up to n bytes at offset; returns how many were read.
    std::size_t ReadSomeAt(uint64_t offset, void* data, std::size_t n) const;
    uint64_t Size() const { return size_; }

private:
    std::string target_;
    std::string path_;
    int fd_ = -1;
    uint64_t size_ = 0;
};

// Replaces the target with exactly these bytes, through a FileReplacement;
// executable: the new file may be started as a program.
void ReplaceFile(const std::string& target, const std::string& bytes, bool executable = false);
// Copies the source file over the target through a FileReplacement: the
// target is replaced only by a complete copy. A read-only target is replaced
// too; when the copy fails it is left as it was, read-only flag included.
// Throws FileError.
void CopyFileReplacing(const std::string& source, const std::string& target);

} // namespace platform
