#include "platform/files.h"

#include "platform/filehooks.h"

#include "shared/cp1252.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

using filehooks::Call;
using filehooks::FileCall;

namespace {

filehooks::FileHooks* hooks = nullptr;

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
    throw FileError(what + " \"" + path + "\": " + std::strerror(err));
}

// The hook point: 0 lets the call run; else errno is set to the error the
// hooks chose and the call is not made.
bool Refused(const FileCall& call) {
    if (!hooks)
        return false;
    if (int err = hooks->Before(call)) {
        errno = err;
        return true;
    }
    return false;
}

// The system calls of this file, each through the hook point.
int SysOpen(const std::string& os, int flags, mode_t mode = 0, bool scratch = false) {
    FileCall c{(flags & O_CREAT) ? Call::Create : Call::Open, os};
    c.scratch = scratch;
    return Refused(c) ? -1 : ::open(os.c_str(), flags, mode);
}

ssize_t SysPread(int fd, void* p, std::size_t n, uint64_t offset, const std::string& os) {
    FileCall c{Call::Read, os};
    c.offset = offset;
    c.size = n;
    return Refused(c) ? -1 : ::pread(fd, p, n, static_cast<off_t>(offset));
}

ssize_t SysPwrite(int fd, const void* p, std::size_t n, uint64_t offset, const std::string& os,
                  bool scratch) {
    FileCall c{Call::Write, os};
    c.offset = offset;
    c.size = n;
    c.data = p;
    c.scratch = scratch;
    return Refused(c) ? -1 : ::pwrite(fd, p, n, static_cast<off_t>(offset));
}

ssize_t SysCopy(int from, uint64_t fromOffset, const std::string& fromOs, int to, uint64_t toOffset,
                const std::string& toOs, std::size_t n, bool scratch) {
    FileCall c{Call::Copy, toOs, fromOs};
    c.offset = toOffset;
    c.size = n;
    c.otherOffset = fromOffset;
    c.scratch = scratch;
    if (Refused(c))
        return -1;
    loff_t in = static_cast<loff_t>(fromOffset);
    loff_t out = static_cast<loff_t>(toOffset);
    return ::copy_file_range(from, &in, to, &out, n, 0);
}

int SysFsync(int fd, const std::string& os, bool scratch) {
    FileCall c{Call::Flush, os};
    c.scratch = scratch;
    return Refused(c) ? -1 : ::fsync(fd);
}

int SysFsyncFolder(int fd, const std::string& os) {
    return Refused(FileCall{Call::FlushFolder, os}) ? -1 : ::fsync(fd);
}

// The descriptor is closed even when the hooks fail the call, as the system
// closes it whatever close reports.
int SysClose(int fd, const std::string& os, bool scratch = false) {
    FileCall c{Call::Close, os};
    c.scratch = scratch;
    if (Refused(c)) {
        int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return ::close(fd);
}

int SysRename(const std::string& from, const std::string& to, bool scratch) {
    FileCall c{Call::Rename, from, to};
    c.scratch = scratch;
    return Refused(c) ? -1 : ::rename(from.c_str(), to.c_str());
}

int SysUnlink(const std::string& os, bool scratch = false) {
    FileCall c{Call::Remove, os};
    c.scratch = scratch;
    return Refused(c) ? -1 : ::unlink(os.c_str());
}

void WriteAll(int fd, const char* p, std::size_t n, uint64_t offset, const std::string& path,
              const std::string& os, bool scratch) {
    while (n > 0) {
        ssize_t w = SysPwrite(fd, p, n, offset, os, scratch);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            Fail("Cannot write file", path, errno);
        }
        if (w == 0)
            Fail("Cannot write file", path, ENOSPC);
        p += w;
        n -= static_cast<std::size_t>(w);
        offset += static_cast<uint64_t>(w);
    }
}

// Paths are Windows-1252 texts like every other text of the program; the
// operating system takes them in UTF-8.
std::string Os(const std::string& path) {
    return shared::Cp1252ToUtf8(path);
}

} // namespace

namespace filehooks {
FileHooks* InstallFileHooks(FileHooks* installed) {
    FileHooks* before = hooks;
    hooks = installed;
    return before;
}
} // namespace filehooks

bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(Os(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

uint64_t FileSize(const std::string& path) {
    struct stat st;
    if (::stat(Os(path).c_str(), &st) != 0)
        Fail("Cannot open file", path, errno);
    if (!S_ISREG(st.st_mode))
        Fail("Cannot open file", path, EISDIR);
    return static_cast<uint64_t>(st.st_size);
}

std::string ReadWholeFile(const std::string& path) {
    OpenFile f(path, OpenFile::Mode::Read);
    std::string out;
    char buf[65536];
    uint64_t offset = 0;
    for (;;) {
        std::size_t got = f.ReadSomeAt(offset, buf, sizeof buf);
        if (got == 0)
            break;
        out.append(buf, got);
        offset += got;
    }
    return out;
}

bool IsReadOnly(const std::string& path) {
    struct stat st;
    return ::stat(Os(path).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

namespace {

// Gives the owner write permission, or takes it away; the other bits stay.
void SetOwnerWrite(const std::string& path, bool on) {
    struct stat st;
    if (::stat(Os(path).c_str(), &st) == 0)
        ::chmod(Os(path).c_str(),
                on ? (st.st_mode & 07777) | S_IWUSR : (st.st_mode & 07777) & ~mode_t{S_IWUSR});
}

} // namespace

void ClearReadOnly(const std::string& path) {
    SetOwnerWrite(path, true);
}

bool DeleteFile(const std::string& path) {
    return FileExists(path) && SysUnlink(Os(path)) == 0;
}

void CreateNewFile(const std::string& path, const std::string& content) {
    const std::string os = Os(path);
    int fd = SysOpen(os, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        Fail("Cannot create file", path, errno);
    try {
        WriteAll(fd, content.data(), content.size(), 0, path, os, false);
        if (SysFsync(fd, os, false) != 0)
            Fail("Cannot write file", path, errno);
    } catch (...) {
        SysClose(fd, os);
        SysUnlink(os);
        throw;
    }
    SysClose(fd, os);
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(Os(a).c_str(), &sa) == 0 && ::stat(Os(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

OpenFile::OpenFile(const std::string& path, Mode mode) : path_(path), os_(Os(path)) {
    struct stat st;
    if (::stat(os_.c_str(), &st) != 0)
        Fail("Cannot open file", path, errno);
    if (!S_ISREG(st.st_mode))
        Fail("Cannot open file", path, EISDIR);
    // Read-only is the owner's missing write permission, also for a superuser.
    if (mode == Mode::ReadWrite && (st.st_mode & S_IWUSR) == 0)
        Fail("Cannot open file", path, EACCES);
    fd_ = SysOpen(os_, (mode == Mode::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd_ < 0)
        Fail("Cannot open file", path, errno);
}

OpenFile::~OpenFile() {
    if (fd_ >= 0)
        SysClose(fd_, os_);
}

uint64_t OpenFile::Size() const {
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        Fail("Cannot read file", path_, errno);
    return static_cast<uint64_t>(st.st_size);
}

std::size_t OpenFile::ReadSomeAt(uint64_t offset, void* data, std::size_t n) const {
    char* p = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = SysPread(fd_, p + done, n - done, offset + done, os_);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            Fail("Cannot read file", path_, errno);
        }
        if (r == 0)
            break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

void OpenFile::ReadAt(uint64_t offset, void* data, std::size_t n) const {
    if (ReadSomeAt(offset, data, n) != n)
        throw FileError("Read beyond end of file \"" + path_ + "\"");
}

void OpenFile::WriteAt(uint64_t offset, const void* data, std::size_t n) {
    WriteAll(fd_, static_cast<const char*>(data), n, offset, path_, os_, false);
}

namespace {

// Letters of a scratch file's name that no other file of its folder has.
std::string RandomLetters(std::size_t n) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 rng(std::random_device{}() ^ static_cast<uint64_t>(::getpid()) << 32);
    std::string out;
    for (std::size_t k = 0; k < n; ++k)
        out += letters[rng() % (sizeof letters - 1)];
    return out;
}

} // namespace

FileReplacement::FileReplacement(const std::string& target)
    : target_(target), targetOs_(Os(target)) {
    // A file whose owner may not write it is not replaced, although a new
    // copy could be renamed over it.
    if (IsReadOnly(target))
        Fail("Cannot write file", target, EACCES);
    std::string folder = FolderOf(targetOs_);
    if (folder.empty())
        folder = "./";
    for (int attempt = 0; fd_ < 0; ++attempt) {
        std::string name = folder + ".quillon-" + RandomLetters(6);
        fd_ = SysOpen(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600, true);
        if (fd_ >= 0)
            scratch_ = name;
        else if (errno != EEXIST || attempt == 100)
            Fail("Cannot create file", target, errno);
    }
    struct stat st;
    mode_t mode = 0644;
    if (::stat(targetOs_.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0)
        SysClose(fd_, scratch_, true);
    if (!committed_ && !scratch_.empty())
        SysUnlink(scratch_, true);
}

void FileReplacement::Write(const void* data, std::size_t n) {
    WriteAll(fd_, static_cast<const char*>(data), n, written_, target_, scratch_, true);
    written_ += n;
}

void FileReplacement::WriteAt(uint64_t offset, const void* data, std::size_t n) {
    WriteAll(fd_, static_cast<const char*>(data), n, offset, target_, scratch_, true);
    if (offset + n > written_)
        written_ = offset + n;
}

void FileReplacement::CopyFrom(const OpenFile& source, uint64_t offset, uint64_t n) {
    bool inKernel = true;
    std::vector<char> buffer;
    while (n > 0) {
        std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(n, 1u << 30));
        if (inKernel) {
            ssize_t c = SysCopy(source.Descriptor(), offset, source.os_, fd_, written_, scratch_,
                                chunk, true);
            if (c > 0) {
                offset += static_cast<uint64_t>(c);
                written_ += static_cast<uint64_t>(c);
                n -= static_cast<uint64_t>(c);
                continue;
            }
            if (c == 0)
                throw FileError("Read beyond end of file \"" + source.Path() + "\"");
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                Fail("Cannot write file", target_, errno);
            inKernel = false;
        }
        if (buffer.empty())
            buffer.resize(1u << 20);
        std::size_t part = static_cast<std::size_t>(std::min<uint64_t>(n, buffer.size()));
        source.ReadAt(offset, buffer.data(), part);
        WriteAll(fd_, buffer.data(), part, written_, target_, scratch_, true);
        offset += part;
        written_ += part;
        n -= part;
    }
}

void FileReplacement::Commit() {
    if (SysFsync(fd_, scratch_, true) != 0)
        Fail("Cannot write file", target_, errno);
    int fd = fd_;
    fd_ = -1;
    if (SysClose(fd, scratch_, true) != 0)
        Fail("Cannot write file", target_, errno);
    if (SysRename(scratch_, targetOs_, true) != 0)
        Fail("Cannot replace file", target_, errno);
    committed_ = true;
    // The rename is made; a folder that cannot be flushed does not undo it.
    std::string folder = FolderOf(targetOs_);
    if (folder.empty())
        folder = ".";
    int dir = SysOpen(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        SysFsyncFolder(dir, folder);
        SysClose(dir, folder);
    }
}

void ReplaceFile(const std::string& target, const std::string& bytes) {
    FileReplacement r(target);
    r.Write(bytes);
    r.Commit();
}

void CopyFileReplacing(const std::string& source, const std::string& target) {
    OpenFile from(source, OpenFile::Mode::Read);
    // A read-only target is replaced as well, but keeps its flag unless the
    // copy takes its place.
    const bool readOnly = IsReadOnly(target);
    if (readOnly)
        ClearReadOnly(target);
    try {
        FileReplacement to(target);
        to.CopyFrom(from, 0, from.Size());
        to.Commit();
    } catch (...) {
        if (readOnly)
            SetOwnerWrite(target, false);
        throw;
    }
}

} // namespace platform
