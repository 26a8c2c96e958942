// File operations of the platform layer. Nothing outside src/platform calls
// the operating system's file API directly.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// A file error of the platform: its text names the operation, the file and
// the system's reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
// Creates a new file with the given content; fails (FileError) when a file of
// that name exists or it cannot be created. The content is flushed to disk.
void CreateNewFile(const std::string& path, const std::string& content);
// True when both paths name the same existing file (device and inode), by
// whatever path each reaches it.
bool SameFile(const std::string& a, const std::string& b);
// The folder part of a path, up to and including the last "/" ("" when none).
std::string FolderOf(const std::string& path);

// One opening of a file for reading (or reading and writing), closed by the
// destructor. Reads are positioned; nothing is buffered.
class OpenFile {
public:
    enum class Mode { Read, ReadWrite };
    OpenFile(const std::string& path, Mode mode);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    uint64_t Size() const;
    // Reads exactly n bytes at offset; a read beyond the end is a FileError.
    void ReadAt(uint64_t offset, void* data, std::size_t n) const;
    // Reads up to n bytes at offset; returns how many were read.
    std::size_t ReadSomeAt(uint64_t offset, void* data, std::size_t n) const;
    void WriteAt(uint64_t offset, const void* data, std::size_t n);
    int Descriptor() const { return fd_; }
    const std::string& Path() const { return path_; }

private:
    friend class FileReplacement;
    std::string path_;
    std::string os_;
    int fd_ = -1;
};

// A new copy of a target file, written in the target's own folder under a
// unique name. Commit() flushes it, renames it over the target and flushes the
// folder; the target is never deleted or truncated first. A replacement that
// is destroyed without Commit() (an error on the way) removes its scratch
// file, so a failure at any step leaves the target as it was. A read-only
// target is refused.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void Write(const void* data, std::size_t n);
    void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
    // Overwrites bytes already written (the head of a list after its records).
    void WriteAt(uint64_t offset, const void* data, std::size_t n);
    // Appends n bytes of source from offset, inside the kernel where it can.
    void CopyFrom(const OpenFile& source, uint64_t offset, uint64_t n);
    uint64_t Written() const { return written_; }
    void Commit();

private:
    std::string target_;
    std::string targetOs_;
    std::string scratch_;
    int fd_ = -1;
    uint64_t written_ = 0;
    bool committed_ = false;
};

// Replaces the target with exactly these bytes, through a FileReplacement.
void ReplaceFile(const std::string& target, const std::string& bytes);
// Copies the source file over the target through a FileReplacement: the
// target is replaced only by a complete copy. A read-only target is replaced
// too; when the copy fails it is left as it was, read-only flag included.
// Throws FileError.
void CopyFileReplacing(const std::string& source, const std::string& target);

} // namespace platform
