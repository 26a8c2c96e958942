// A small XFS file system with reflink (blocks shared between files), made
// in a sparse image file and mounted on a folder of its own for as long as
// the object lives. It needs the superuser, a free loop device and Debian's
// xfsprogs; where one is missing the object says which, and mounts nothing.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

class XfsImage {
public:
    // An image of this many bytes (XFS wants at least 300 MiB; the image
    // takes on disk only what is written into it).
    explicit XfsImage(uint64_t bytes);
    ~XfsImage();
    XfsImage(const XfsImage&) = delete;
    XfsImage& operator=(const XfsImage&) = delete;

    bool Mounted() const { return mounted_; }
    // Why nothing is mounted; empty when it is.
    const std::string& WhyNot() const { return whyNot_; }
    // The mounted folder, ending in "/".
    const std::string& Path() const { return mount_; }

private:
    std::string folder_;
    std::string image_;
    std::string mount_;
    std::string whyNot_;
    bool mounted_ = false;
};

// The bytes of a file that FIEMAP reports in extents shared with another
// file; -1 when the file system does not say.
int64_t SharedBytes(const std::string& path);

} // namespace testsupport
