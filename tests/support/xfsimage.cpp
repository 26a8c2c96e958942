/*
 * Builds a loop-mounted XFS image step by step in the constructor and takes it down in the
 * destructor. A step that fails puts its reason into whyNot_ and returns, so a test asks Mounted()
 * before it uses Path(). folder_ is set once the folder exists and mounted_ only at the very end,
 * which tells the destructor how far the construction came. SharedBytes is independent of the
 * class and asks the kernel for the extents of any file.
 */
#include "support/xfsimage.h"

#include "support/process.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace testsupport {

namespace {

// A program of the system, also where PATH leaves out the sbin folders.
std::string SystemProgram(const std::string& name) {
    // A hit on PATH wins; the fixed folders are tried in order only while nothing is found, and
    // the result is empty when none has the program.
    std::string found = FindOnPath(name);
    for (const char* folder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"})
        if (found.empty() && ::access((folder + name).c_str(), X_OK) == 0)
            found = folder + name;
    return found;
}

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line.empty() ? "no message" : line;
}

} // namespace

XfsImage::XfsImage(uint64_t bytes) {
    if (::geteuid() != 0) {
        whyNot_ = "not the superuser (mounting an image needs root)";
        return;
    }
    const std::string mkfs = SystemProgram("mkfs.xfs");
    const std::string mount = SystemProgram("mount");
    const std::string losetup = SystemProgram("losetup");
    if (mkfs.empty()) {
        whyNot_ = "mkfs.xfs is not installed (Debian package xfsprogs)";
        return;
    }
    if (mount.empty() || losetup.empty()) {
        whyNot_ = "mount or losetup is not installed (Debian packages mount, util-linux)";
        return;
    }
    // This only asks whether a loop device is free; it reserves none, and the mount below picks
    // its own.
    ProcessOutcome free = RunProgram({losetup, "-f"});
    if (free.status != 0) {
        whyNot_ = "no free loop device (losetup -f: " + FirstLine(free.err) + ")";
        return;
    }
    std::string tmpl = (std::filesystem::temp_directory_path() / "quillon-xfs-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        whyNot_ = "cannot create a temporary folder";
        return;
    }
    folder_ = tmpl + "/";
    image_ = folder_ + "image";
    mount_ = folder_ + "mnt/";
    std::error_code ec;
    std::filesystem::create_directory(mount_, ec);
    {
        int fd = ::open(image_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // ftruncate sets the length without writing data, which is what keeps the image sparse.
        bool sized = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(bytes)) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!sized) {
            whyNot_ = "cannot create the image file";
            return;
        }
    }
    ProcessOutcome made = RunProgram({mkfs, "-q", "-m", "reflink=1", image_});
    if (made.status != 0) {
        whyNot_ = "mkfs.xfs failed: " + FirstLine(made.err);
        return;
    }
    ProcessOutcome mounted = RunProgram({mount, "-o", "loop", image_, mount_});
    if (mounted.status != 0) {
        whyNot_ = "cannot mount the image on a loop device: " + FirstLine(mounted.err);
        return;
    }
    mounted_ = true;
}

XfsImage::~XfsImage() {
    if (mounted_) {
        const std::string umount = SystemProgram("umount");
        // A busy mount refuses a plain umount; the lazy one detaches it from the folder tree at
        // once, so that remove_all can delete the mount point.
        if (RunProgram({umount, mount_}).status != 0)
            RunProgram({umount, "-l", mount_});
    }
    if (!folder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

int64_t SharedBytes(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    constexpr std::size_t batch = 256;
    std::vector<char> storage(sizeof(struct fiemap) + batch * sizeof(struct fiemap_extent));
    auto* map = reinterpret_cast<struct fiemap*>(storage.data());
    int64_t shared = 0;
    uint64_t start = 0;
    for (;;) {
        // The kernel writes its answer into the same buffer, so each round clears the previous
        // batch before filling in the request.
        std::fill(storage.begin(), storage.end(), 0);
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        // The sync flag has the file's pending data written out first, so that it has extents to
        // report.
        map->fm_flags = FIEMAP_FLAG_SYNC;
        map->fm_extent_count = batch;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0) {
            ::close(fd);
            return -1;
        }
        if (map->fm_mapped_extents == 0)
            break;
        bool last = false;
        for (uint32_t k = 0; k < map->fm_mapped_extents; ++k) {
            const struct fiemap_extent& e = map->fm_extents[k];
            if (e.fe_flags & FIEMAP_EXTENT_SHARED)
                shared += static_cast<int64_t>(e.fe_length);
            // The next request starts where this extent ends: after one at 8192 of length 4096,
            // start is 12288.
            start = e.fe_logical + e.fe_length;
            last = last || (e.fe_flags & FIEMAP_EXTENT_LAST);
        }
        if (last)
            break;
    }
    ::close(fd);
    return shared;
}

} // namespace testsupport
