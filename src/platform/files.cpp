#include "platform/files.h"

#include "shared/codepage.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

int armedStep = 0;
int stepsTaken = 0;

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
    throw FileError(what + " \"" + path + "\": " + std::strerror(err));
}

// One step of a replacement; fails as an I/O error when the test seam says so.
void Step(const char* what, const std::string& path) {
    ++stepsTaken;
    if (armedStep != 0 && stepsTaken == armedStep)
        Fail(what, path, EIO);
}

void WriteAll(int fd, const char* p, std::size_t n, uint64_t offset, const std::string& path) {
    while (n > 0) {
        ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(offset));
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

} // namespace

namespace faults {
void FailAtStep(int step) {
    armedStep = step;
    stepsTaken = 0;
}
int StepsTaken() {
    return stepsTaken;
}
void ResetSteps() {
    armedStep = 0;
    stepsTaken = 0;
}
} // namespace faults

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
    return FileExists(path) && ::unlink(Os(path).c_str()) == 0;
}

void CreateNewFile(const std::string& path, const std::string& content) {
    int fd = ::open(Os(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        Fail("Cannot create file", path, errno);
    try {
        WriteAll(fd, content.data(), content.size(), 0, path);
        if (::fsync(fd) != 0)
            Fail("Cannot write file", path, errno);
    } catch (...) {
        ::close(fd);
        ::unlink(Os(path).c_str());
        throw;
    }
    ::close(fd);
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

OpenFile::OpenFile(const std::string& path, Mode mode) : path_(path) {
    struct stat st;
    if (::stat(Os(path).c_str(), &st) != 0)
        Fail("Cannot open file", path, errno);
    if (!S_ISREG(st.st_mode))
        Fail("Cannot open file", path, EISDIR);
    // Read-only is the owner's missing write permission, also for a superuser.
    if (mode == Mode::ReadWrite && (st.st_mode & S_IWUSR) == 0)
        Fail("Cannot open file", path, EACCES);
    fd_ = ::open(Os(path).c_str(), (mode == Mode::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd_ < 0)
        Fail("Cannot open file", path, errno);
}

OpenFile::~OpenFile() {
    if (fd_ >= 0)
        ::close(fd_);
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
        ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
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
    WriteAll(fd_, static_cast<const char*>(data), n, offset, path_);
}

FileReplacement::FileReplacement(const std::string& target) : target_(target) {
    // A file whose owner may not write it is not replaced, although a new
    // copy could be renamed over it.
    if (IsReadOnly(target))
        Fail("Cannot write file", target, EACCES);
    std::string folder = FolderOf(target);
    std::string tmpl = Os(folder.empty() ? std::string("./") : folder) + ".quillon-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0)
        Fail("Cannot create file", target, errno);
    scratch_ = name.data();
    struct stat st;
    mode_t mode = 0644;
    if (::stat(Os(target).c_str(), &st) == 0)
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
        ::close(fd_);
    if (!committed_ && !scratch_.empty())
        ::unlink(scratch_.c_str());
}

void FileReplacement::Write(const void* data, std::size_t n) {
    Step("Cannot write file", target_);
    WriteAll(fd_, static_cast<const char*>(data), n, written_, target_);
    written_ += n;
}

void FileReplacement::WriteAt(uint64_t offset, const void* data, std::size_t n) {
    Step("Cannot write file", target_);
    WriteAll(fd_, static_cast<const char*>(data), n, offset, target_);
    if (offset + n > written_)
        written_ = offset + n;
}

void FileReplacement::CopyFrom(const OpenFile& source, uint64_t offset, uint64_t n) {
    bool inKernel = true;
    std::vector<char> buffer;
    while (n > 0) {
        Step("Cannot write file", target_);
        std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(n, 1u << 30));
        if (inKernel) {
            loff_t in = static_cast<loff_t>(offset);
            loff_t out = static_cast<loff_t>(written_);
            ssize_t c = ::copy_file_range(source.Descriptor(), &in, fd_, &out, chunk, 0);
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
        WriteAll(fd_, buffer.data(), part, written_, target_);
        offset += part;
        written_ += part;
        n -= part;
    }
}

void FileReplacement::Commit() {
    Step("Cannot write file", target_);
    if (::fsync(fd_) != 0)
        Fail("Cannot write file", target_, errno);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Fail("Cannot write file", target_, errno);
    Step("Cannot replace file", target_);
    if (::rename(scratch_.c_str(), Os(target_).c_str()) != 0)
        Fail("Cannot replace file", target_, errno);
    committed_ = true;
    std::string folder = FolderOf(target_);
    int dir = ::open(folder.empty() ? "." : Os(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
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
