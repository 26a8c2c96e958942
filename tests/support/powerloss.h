// A power failure of the disk under one folder, in the manner of LevelDB's
// fault-injection test. The layer watches the file layer's calls (through its
// hook point) on the files directly in the folder and keeps apart what a
// power failure may take away:
// - bytes written to a file since its last flush: the page cache may have
//   written back none of them, all of them, or the pages up to some point;
// - names made, renamed or removed since the folder's last flush: the file
//   system commits them in their order, and may have committed none, all, or
//   those up to some point (a flush of the folder commits all before it).
// At a chosen call the power goes: that call and every later one fail
// without reaching the disk. Disks() then lists every state the folder may
// be found in after the restart, and PutFolder() lays one of them down.
#pragma once

#include "support/filefaults.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The files of a folder, by name, with their bytes.
using FolderImage = std::map<std::string, std::string>;

class PowerLoss {
public:
    // Watches the files directly in folder; what they hold now is on disk.
    // The power goes before call number cutAt (0-based) of the file layer;
    // -1 keeps it on.
    explicit PowerLoss(const std::string& folder, int64_t cutAt = -1);
    PowerLoss(const PowerLoss&) = delete;
    PowerLoss& operator=(const PowerLoss&) = delete;

    // The calls of the file layer that ran before the power went.
    int64_t CallsMade() const { return made_; }
    bool PowerWent() const { return went_; }
    // The folder as the running system sees it (the page cache).
    FolderImage Running() const;
    // Every state the folder may be in after a power failure at this moment.
    std::vector<FolderImage> Disks() const;
    // What the model could not follow (a rename into the folder from
    // elsewhere, a write to a name it does not know): empty when every call
    // was understood.
    const std::vector<std::string>& Unfollowed() const { return unfollowed_; }

    // One call of the file layer, as the hook point passes it: 0 lets it
    // run, EIO once the power is gone. The fault below feeds it; tests of
    // the layer itself feed it by hand.
    int Observe(const FileCall& call);

    // The granularity at which the page cache writes back.
    static constexpr std::size_t PageSize = 4096;

private:
    struct File {
        std::string bytes;   // as the running system reads them
        std::string flushed; // as of the file's last flush
    };
    // One change of the folder's names, committed whole: name -> file, or
    // -1 where a name goes.
    using NameChange = std::vector<std::pair<std::string, int>>;

    std::optional<std::string> NameIn(const std::string& path) const;
    bool IsFolder(const std::string& path) const;
    int FileOf(const std::string& path, const char* what);
    void Change(const NameChange& change);

    std::string folder_;
    int64_t cutAt_;
    int64_t made_ = 0;
    bool went_ = false;
    std::vector<File> files_;
    std::map<std::string, int> names_;
    std::map<std::string, int> diskNames_; // before the first change below
    std::vector<NameChange> journal_;
    std::size_t committed_ = 0; // changes of the journal surely on disk
    std::vector<std::string> unfollowed_;
    mutable std::map<std::string, std::string> canonical_;
    FileFault fault_;
};

// A path as the system resolves it: without a trailing "/", with every link,
// "." and ".." resolved as far as it exists.
std::string CanonicalPath(std::string path);

// The regular files directly in a folder.
FolderImage ReadFolder(const std::string& folder);
// Makes the folder hold exactly the files of the image.
void PutFolder(const std::string& folder, const FolderImage& image);

} // namespace testsupport
