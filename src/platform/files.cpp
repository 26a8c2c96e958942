#include "platform/files.h"

#include "platform/filehooks.h"

#include "shared/codepage.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

using filehooks::Call;
using filehooks::FileCall;

namespace {

using shared::ErrorKind;

// The kind of a failure that the system reports with err.
ErrorKind KindOf(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return ErrorKind::NotFound;
    case EISDIR:
        return ErrorKind::NotAFile;
    case EEXIST:
        return ErrorKind::Exists;
    case EACCES:
    case EPERM:
    case EROFS:
        return ErrorKind::Permission;
    case ENOSPC:
    case EDQUOT:
        return ErrorKind::NoSpace;
    default:
        return ErrorKind::Io;
    }
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
    throw FileError(KindOf(err), what + " \"" + path + "\": " + std::strerror(err), err);
}

// The hook point: 0 lets the call run; else errno is set to the error the
// hooks chose and the call is not made.
bool Refused(const FileCall& call) {
    filehooks::FileHooks* hooks = filehooks::InstalledFileHooks();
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

void SysAdvise(int fd, uint64_t offset, uint64_t n, const std::string& os) {
    FileCall c{Call::Advise, os};
    c.offset = offset;
    c.size = n;
    if (!Refused(c))
        ::posix_fadvise(fd, static_cast<off_t>(offset), static_cast<off_t>(n), POSIX_FADV_WILLNEED);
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

int SysLock(int fd, const std::string& os, int operation, bool scratch = false) {
    FileCall c{Call::Lock, os};
    c.scratch = scratch;
    return Refused(c) ? -1 : ::flock(fd, operation);
}

// Puts from in place under the name to only where nothing of that name is.
int SysRenameNew(const std::string& from, const std::string& to) {
    FileCall c{Call::Link, from, to};
    c.scratch = true;
    if (Refused(c))
        return -1;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return -1;
    // A file system without that rename: a second name, then the first goes.
    if (::link(from.c_str(), to.c_str()) != 0)
        return -1;
    ::unlink(from.c_str());
    return 0;
}

DIR* SysListFolder(const std::string& os) {
    return Refused(FileCall{Call::ListFolder, os}) ? nullptr : ::opendir(os.c_str());
}

int SysMakeFolder(const std::string& os, mode_t mode) {
    return Refused(FileCall{Call::MakeFolder, os}) ? -1 : ::mkdir(os.c_str(), mode);
}

// Reads up to n bytes at offset, fewer only at the end of the file; what and
// path name a failure.
std::size_t ReadSome(int fd, uint64_t offset, void* data, std::size_t n, const std::string& os,
                     const char* what, const std::string& path) {
    char* p = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = SysPread(fd, p + done, n - done, offset + done, os);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            Fail(what, path, errno);
        }
        if (r == 0)
            break;
        done += static_cast<std::size_t>(r);
    }
    return done;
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

// Paths are texts of the system code page like every other text of the
// program; the operating system takes them in UTF-8.
std::string Os(const std::string& path) {
    return shared::CodePageToUtf8(path);
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What a status says is at a path.
FileType TypeOf(const struct stat& st) {
    if (S_ISREG(st.st_mode))
        return FileType::File;
    if (S_ISDIR(st.st_mode))
        return FileType::Folder;
    if (S_ISFIFO(st.st_mode))
        return FileType::Fifo;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return FileType::Device;
    if (S_ISSOCK(st.st_mode))
        return FileType::Socket;
    return FileType::Other;
}

FileType TypeAt(const std::string& os) {
    struct stat st;
    if (::stat(os.c_str(), &st) == 0)
        return TypeOf(st);
    if (::lstat(os.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return FileType::DanglingLink;
    return FileType::Nothing;
}

[[noreturn]] void NotAFile(const std::string& what, const std::string& path, FileType type) {
    throw FileError(ErrorKind::NotAFile,
                    what + " \"" + path + "\": it is " + Describe(type) + ", not a file");
}

// A failed open: what the path is when that is the reason, else the system's.
[[noreturn]] void FailOpen(const std::string& path, const std::string& os, int err) {
    const FileType type = TypeAt(os);
    if (type != FileType::File && type != FileType::Nothing)
        NotAFile("Cannot open file", path, type);
    Fail("Cannot open file", path, err);
}

// Gives the file of fd the mode; a file system that keeps no modes of its
// own and refuses to set them passes where the file has that mode already.
// Sets errno when it fails.
bool SetMode(int fd, mode_t mode) {
    if (::fchmod(fd, mode) == 0)
        return true;
    const int err = errno;
    struct stat st;
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) == mode)
        return true;
    errno = err;
    return false;
}

// The path with every symbolic link resolved; the path itself when that
// cannot be done.
std::string Resolved(const std::string& os) {
    char* real = ::realpath(os.c_str(), nullptr);
    if (!real)
        return os;
    std::string out = real;
    std::free(real);
    return out;
}

std::string FolderOfOs(const std::string& os) {
    std::size_t slash = os.rfind('/');
    return slash == std::string::npos ? std::string("./") : os.substr(0, slash + 1);
}

// Scratch copies of a target are named ".quillon-", the tag of the target's
// file name, "-" and six random letters, so that a writer of a target knows
// the copies left behind for it.
const std::string ScratchPrefix = ".quillon-";
constexpr std::size_t RandomLength = 6;

std::string TagOf(const std::string& os) {
    std::size_t slash = os.rfind('/');
    const std::string name = slash == std::string::npos ? os : os.substr(slash + 1);
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", h);
    return hex;
}

std::string RandomLetters(std::size_t n) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 rng(std::random_device{}() ^ static_cast<uint64_t>(::getpid()) << 32);
    std::string out;
    for (std::size_t k = 0; k < n; ++k)
        out += letters[rng() % (sizeof letters - 1)];
    return out;
}

// Removes the scratch copies of a target in its folder that no live writer
// holds locked: each writer locks its scratch copy for as long as it lives,
// and the caller holds the target's writer lock, so no writer of the target
// is between creating its copy and locking it.
// minAge: only scratch copies last changed at least that long ago (a writer
// of a new file holds no lock of its target: a copy it made a moment ago may
// not be locked yet).
void RemoveDebris(const std::string& folder, const std::string& tag,
                  std::chrono::seconds minAge = std::chrono::seconds(0)) {
    DIR* dir = SysListFolder(folder);
    if (!dir)
        return;
    const std::string prefix = ScratchPrefix + tag + "-";
    std::vector<std::string> names;
    while (struct dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() == prefix.size() + RandomLength &&
            name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string path = folder + name;
        int fd = SysOpen(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held, named;
        // A file's times come from a finer clock than time(): a copy made
        // this very moment may seem a second younger than nothing, so no age
        // is asked of it where none is wanted.
        const auto oldEnough = [&](const struct stat& st) {
            return minAge.count() <= 0 ||
                   std::chrono::seconds(std::time(nullptr) - st.st_mtime) >= minAge;
        };
        if (SysLock(fd, path, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino && S_ISREG(named.st_mode) && oldEnough(held))
            SysUnlink(path);
        SysClose(fd, path);
    }
}

} // namespace

bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(Os(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FileType WhatIsAt(const std::string& path) {
    return TypeAt(Os(path));
}

std::string Describe(FileType type) {
    switch (type) {
    case FileType::Nothing:
        return "nothing";
    case FileType::File:
        return "a file";
    case FileType::Folder:
        return "a folder";
    case FileType::Fifo:
        return "a FIFO";
    case FileType::Device:
        return "a device";
    case FileType::Socket:
        return "a socket";
    case FileType::DanglingLink:
        return "a symbolic link that names no file";
    case FileType::Other:
        break;
    }
    return "no regular file";
}

uint64_t FileSize(const std::string& path) {
    struct stat st;
    const std::string os = Os(path);
    if (::stat(os.c_str(), &st) != 0)
        FailOpen(path, os, errno);
    if (!S_ISREG(st.st_mode))
        NotAFile("Cannot open file", path, TypeOf(st));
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
    FileReplacement r(path, FileReplacement::NewOnly{});
    r.Write(content);
    r.Commit();
}

bool CanCreateFilesIn(const std::string& folder) {
    // A file is made and removed again: the permission bits alone do not
    // tell (the superuser ignores them; a folder may be mounted read-only).
    const std::string stem =
        Os(folder.empty() ? std::string("./") : folder) + ScratchPrefix + "probe-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = stem + RandomLetters(RandomLength);
        const int fd = SysOpen(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            SysClose(fd, name);
            SysUnlink(name);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

FileStamp StampOf(const std::string& path) {
    FileStamp stamp;
    struct stat st;
    if (::stat(Os(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.modified = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed = int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

bool MakeFolder(const std::string& path) {
    const std::string os = Os(path);
    if (SysMakeFolder(os, 0700) == 0)
        return true;
    struct stat st;
    return errno == EEXIST && ::stat(os.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

OpenFile::OpenFile(const std::string& path, Mode mode, LockWaiter* waiter)
    : path_(path), os_(Os(path)) {
    const std::chrono::milliseconds lockWait = filehooks::LockWait();
    const int64_t deadline = NowMs() + lockWait.count();
    for (;;) {
        Open(mode);
        if (mode != Mode::Change)
            return;
        if (!TakeLock(deadline, waiter)) {
            Close();
            throw FileError(ErrorKind::Busy,
                            "Cannot change file \"" + path_ +
                                "\": another program is changing it (waited " +
                                std::to_string(lockWait.count() / 1000) + " seconds)",
                            EWOULDBLOCK);
        }
        // A writer that held the lock before may have put a new file in this
        // one's place: then that file is the one to lock.
        if (StillNamed())
            return;
        Close();
    }
}

void OpenFile::Open(Mode mode) {
    // Without blocking, so that a FIFO given for a file is refused rather
    // than waited on.
    const int access = mode == Mode::Read ? O_RDONLY : O_RDWR;
    fd_ = SysOpen(os_, access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        FailOpen(path_, os_, errno);
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
        int err = errno;
        Close();
        Fail("Cannot open file", path_, err);
    }
    if (!S_ISREG(st.st_mode)) {
        Close();
        NotAFile("Cannot open file", path_, TypeOf(st));
    }
    // Read-only is the owner's missing write permission, also for a superuser.
    if (mode != Mode::Read && (st.st_mode & S_IWUSR) == 0) {
        Close();
        Fail("Cannot open file", path_, EACCES);
    }
}

bool OpenFile::TakeLock(int64_t deadlineMs, LockWaiter* waiter) {
    int64_t pause = 1;
    bool waited = false;
    struct Told {
        LockWaiter* waiter;
        bool& waited;
        ~Told() {
            if (waiter && waited)
                waiter->DoneWaiting();
        }
    } told{waiter, waited};
    for (;;) {
        if (SysLock(fd_, os_, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            int err = errno;
            Close();
            Fail("Cannot lock file", path_, err);
        }
        const int64_t left = deadlineMs - NowMs();
        if (left <= 0)
            return false;
        if (waiter) {
            waited = true;
            waiter->StillWaiting();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(pause, left)));
        pause = std::min<int64_t>(pause * 2, 50);
    }
}

bool OpenFile::StillNamed() const {
    struct stat held, named;
    return ::fstat(fd_, &held) == 0 && ::stat(os_.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void OpenFile::Close() {
    if (fd_ >= 0)
        SysClose(fd_, os_);
    fd_ = -1;
}

OpenFile::~OpenFile() {
    Close();
}

uint64_t OpenFile::BlockSize() const {
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        Fail("Cannot read file", path_, errno);
    const uint64_t size = static_cast<uint64_t>(st.st_blksize);
    // A file system that names no sensible unit is taken in pages.
    if (size < 4096 || size > (uint64_t{1} << 24) || (size & (size - 1)) != 0)
        return 4096;
    return size;
}

uint64_t OpenFile::Size() const {
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        Fail("Cannot read file", path_, errno);
    return static_cast<uint64_t>(st.st_size);
}

std::size_t OpenFile::ReadSomeAt(uint64_t offset, void* data, std::size_t n) const {
    return ReadSome(fd_, offset, data, n, os_, "Cannot read file", path_);
}

void OpenFile::ReadAt(uint64_t offset, void* data, std::size_t n) const {
    if (ReadSomeAt(offset, data, n) != n)
        throw FileError(ErrorKind::Corrupt, "Read beyond end of file \"" + path_ + "\"");
}

void OpenFile::WillRead(uint64_t offset, uint64_t n) const {
    SysAdvise(fd_, offset, n, os_);
}

void OpenFile::WriteAt(uint64_t offset, const void* data, std::size_t n) {
    WriteAll(fd_, static_cast<const char*>(data), n, offset, path_, os_, false);
}

void OpenFile::Flush() {
    if (SysFsync(fd_, os_, false) != 0)
        Fail("Cannot write file", path_, errno);
}

FileReplacement::FileReplacement(const std::string& target) : target_(target) {
    const std::string os = Os(target);
    struct stat st;
    if (::lstat(os.c_str(), &st) != 0) {
        // Nothing of that name yet: the copy becomes a new file.
        targetOs_ = os;
        Begin(nullptr);
        return;
    }
    // A file whose owner may not write it is not replaced, although a new
    // copy could be renamed over it.
    if (IsReadOnly(target))
        Fail("Cannot write file", target, EACCES);
    if (const FileType type = TypeAt(os); type != FileType::File)
        NotAFile("Cannot write file", target, type);
    lock_ = std::make_unique<OpenFile>(target, OpenFile::Mode::Change);
    Begin(lock_.get());
}

FileReplacement::FileReplacement(const OpenFile& changing) : target_(changing.Path()) {
    Begin(&changing);
    try {
        Reserve(changing.Size());
    } catch (...) {
        // No destructor runs for a replacement that was never made.
        Discard();
        throw;
    }
}

FileReplacement::FileReplacement(const std::string& target, NewOnly)
    : target_(target), targetOs_(Os(target)), newOnly_(true) {
    const FileType type = TypeAt(targetOs_);
    if (type != FileType::Nothing)
        throw FileError(ErrorKind::Exists,
                        "Cannot create file \"" + target + "\": " +
                            (type == FileType::File ? std::string("a file of that name exists")
                                                    : "it is " + Describe(type)));
    Begin(nullptr);
}

void FileReplacement::Begin(const OpenFile* target) {
    unsigned mode;
    if (target) {
        struct stat st;
        if (::fstat(target->fd_, &st) != 0)
            Fail("Cannot write file", target_, errno);
        if (st.st_nlink > 1)
            throw FileError(ErrorKind::InvalidInput,
                            "Cannot write file \"" + target_ + "\": it has " +
                                std::to_string(st.st_nlink) +
                                " names (hard links), and a new copy in its place would part it "
                                "from the others");
        if ((st.st_mode & S_IWUSR) == 0)
            Fail("Cannot write file", target_, EACCES);
        mode = st.st_mode & 07777;
        targetOs_ = Resolved(target->os_);
        // The target's writer lock is held: no live writer of it is between
        // creating its scratch copy and locking it.
        RemoveDebris(FolderOfOs(targetOs_), TagOf(targetOs_));
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
        // A new file: copies a killed writer of the same name left behind,
        // old enough that no live writer is still about to lock them.
        RemoveDebris(FolderOfOs(targetOs_), TagOf(targetOs_), std::chrono::seconds(60));
    }
    CreateScratch(mode);
}

namespace {

// Refuses a scratch file that cannot be made in the target's folder: where
// the folder is what may not be written, the message names it, not the file.
[[noreturn]] void FailInFolder(const char* what, const std::string& target,
                               const std::string& targetOs, int err) {
    if (err != EACCES && err != EPERM && err != EROFS)
        Fail(what, target, err);
    const std::string folder =
        shared::Utf8ToCodePage(FolderOfOs(targetOs)).value_or(FolderOfOs(target));
    throw FileError(KindOf(err),
                    std::string(what) + " \"" + target + "\": its folder \"" + folder +
                        "\" cannot be written: " + std::strerror(err),
                    err);
}

// Creates a scratch copy of the target (as the system names it) in its
// folder, locked by its writer, with the mode given; its name into name.
// A copy this new is held by no one but another writer's look for debris,
// which lets it go at once. An unlocked copy, or one whose mode could not
// be set, is removed again.
int CreateLockedScratch(const std::string& targetOs, unsigned mode, const char* what,
                        const std::string& target, std::string& name) {
    const std::string stem = FolderOfOs(targetOs) + ScratchPrefix + TagOf(targetOs) + "-";
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        name = stem + RandomLetters(RandomLength);
        fd = SysOpen(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600, true);
        if (fd < 0 && (errno != EEXIST || attempt == 100))
            FailInFolder(what, target, targetOs, errno);
    }
    int locked;
    do
        locked = SysLock(fd, name, LOCK_EX, true);
    while (locked != 0 && errno == EINTR);
    if (locked != 0 || !SetMode(fd, static_cast<mode_t>(mode))) {
        const int err = errno;
        SysClose(fd, name, true);
        SysUnlink(name, true);
        Fail(what, target, err);
    }
    return fd;
}

} // namespace

void FileReplacement::CreateScratch(unsigned mode) {
    // Locked while it lives, so that no other writer takes it for debris
    // (this runs in a constructor: no destructor would remove it).
    fd_ = CreateLockedScratch(targetOs_, mode, newOnly_ ? "Cannot create file" : "Cannot write file",
                              target_, scratch_);
}

FileReplacement::~FileReplacement() {
    Discard();
}

void FileReplacement::Discard() {
    if (fd_ >= 0)
        SysClose(fd_, scratch_, true);
    fd_ = -1;
    if (!committed_ && !scratch_.empty())
        SysUnlink(scratch_, true);
    scratch_.clear();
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
    CopyAt(source, offset, written_, n);
}

void FileReplacement::CopyAt(const OpenFile& source, uint64_t offset, uint64_t at, uint64_t n) {
    bool inKernel = true;
    while (n > 0) {
        std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(n, 1u << 30));
        if (inKernel) {
            ssize_t c =
                SysCopy(source.Descriptor(), offset, source.os_, fd_, at, scratch_, chunk, true);
            if (c > 0) {
                offset += static_cast<uint64_t>(c);
                at += static_cast<uint64_t>(c);
                n -= static_cast<uint64_t>(c);
                written_ = std::max(written_, at);
                continue;
            }
            if (c == 0)
                throw FileError(ErrorKind::Corrupt,
                                "Read beyond end of file \"" + source.Path() + "\"");
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                Fail("Cannot write file", target_, errno);
            // Not offered for these files: the rest of this copy is read and
            // written.
            inKernel = false;
        }
        if (buffer_.empty())
            buffer_.resize(1u << 20);
        std::size_t part = static_cast<std::size_t>(std::min<uint64_t>(n, buffer_.size()));
        source.ReadAt(offset, buffer_.data(), part);
        WriteAll(fd_, buffer_.data(), part, at, target_, scratch_, true);
        offset += part;
        at += part;
        n -= part;
        written_ = std::max(written_, at);
    }
}

namespace {

// A size as a message shows it: "820.4 GB", "3.1 MB", "512 bytes".
std::string ShownSize(uint64_t bytes) {
    const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
    if (bytes < 1000)
        return std::to_string(bytes) + " bytes";
    double v = static_cast<double>(bytes) / 1000;
    std::size_t u = 0;
    while (v >= 1000 && u + 1 < sizeof units / sizeof units[0]) {
        v /= 1000;
        ++u;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", v, units[u]);
    return text;
}

} // namespace

void FileReplacement::Reserve(uint64_t size) {
    struct statvfs fs;
    // A file system that tells nothing of its room is left to fail the write.
    if (::fstatvfs(fd_, &fs) != 0)
        return;
    const uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    const uint64_t room = static_cast<uint64_t>(fs.f_bavail) * unit;
    if (size <= written_ || size - written_ <= room)
        return;
    throw FileError(shared::ErrorKind::NoSpace,
                    "Cannot write file \"" + target_ + "\": its new copy takes " + ShownSize(size) +
                        ", and its folder has " + ShownSize(room) + " free",
                    ENOSPC);
}

void FileReplacement::MakeExecutable() {
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        Fail("Cannot write file", target_, errno);
    // Whoever may read it may start it.
    const mode_t mode = st.st_mode & 07777;
    if (!SetMode(fd_, mode | ((mode & 0444) >> 2)))
        Fail("Cannot write file", target_, errno);
}

void FileReplacement::Commit() {
    const char* what = newOnly_ ? "Cannot create file" : "Cannot write file";
    if (SysFsync(fd_, scratch_, true) != 0)
        Fail(what, target_, errno);
    int fd = fd_;
    fd_ = -1;
    if (SysClose(fd, scratch_, true) != 0)
        Fail(what, target_, errno);
    if (newOnly_) {
        if (SysRenameNew(scratch_, targetOs_) != 0) {
            int err = errno;
            if (err == EEXIST)
                throw FileError(ErrorKind::Exists,
                                "Cannot create file \"" + target_ +
                                    "\": something of that name was made meanwhile",
                                err);
            Fail(what, target_, err);
        }
    } else if (SysRename(scratch_, targetOs_, true) != 0) {
        Fail("Cannot replace file", target_, errno);
    }
    committed_ = true;
    // The copy is in place; a folder that cannot be flushed does not undo it.
    const std::string folder = FolderOfOs(targetOs_);
    int dir = SysOpen(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        SysFsyncFolder(dir, folder);
        SysClose(dir, folder);
    }
}

ScratchFile::ScratchFile(const std::string& target) : target_(target) {
    fd_ = CreateLockedScratch(Resolved(Os(target)), 0600, "Cannot write a scratch file beside",
                              target_, path_);
}

ScratchFile::~ScratchFile() {
    SysClose(fd_, path_, true);
    SysUnlink(path_, true);
}

void ScratchFile::Append(const void* data, std::size_t n) {
    WriteAll(fd_, static_cast<const char*>(data), n, size_, target_, path_, true);
    size_ += n;
}

std::size_t ScratchFile::ReadSomeAt(uint64_t offset, void* data, std::size_t n) const {
    return ReadSome(fd_, offset, data, n, path_, "Cannot read a scratch file beside", target_);
}

void ReplaceFile(const std::string& target, const std::string& bytes, bool executable) {
    FileReplacement r(target);
    r.Write(bytes);
    if (executable)
        r.MakeExecutable();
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
