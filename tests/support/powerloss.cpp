/*
 * An in-memory model of one folder follows the file calls and yields the states a disk could hold
 * after a power cut. File contents are reached by index, so a name can move or vanish while older
 * states still refer to the same contents. Each change of names goes to the live map and to a
 * journal. A file's flush fixes its bytes, a folder's flush fixes the journal so far, and Disks()
 * combines what is left open.
 */
#include "support/powerloss.h"

#include "support/tempdir.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// The bytes a file holds after a power failure when the page cache wrote
// back its pages before offset cut and none after: the flushed bytes there.
std::string WrittenBackTo(const std::string& bytes, const std::string& flushed, std::size_t cut) {
    // With bytes "AAAAAA", flushed "BBBB" and cut 2 the result is "AABB". Cut 0 gives the flushed
    // bytes alone, and a cut past the end gives all the running bytes.
    std::string out = bytes.substr(0, std::min(cut, bytes.size()));
    if (flushed.size() > out.size())
        out += flushed.substr(out.size());
    return out;
}

} // namespace

// The fault is the last member, so it starts passing calls after the state it uses exists and is
// gone before that state is destroyed.
PowerLoss::PowerLoss(const std::string& folder, int64_t cutAt)
    : folder_(CanonicalPath(folder)), cutAt_(cutAt),
      fault_([this](const FileCall& call) { return Observe(call); }) {
    for (const auto& [name, bytes] : ReadFolder(folder)) {
        files_.push_back({bytes, bytes});
        names_[name] = static_cast<int>(files_.size() - 1);
    }
    // This copy stays unchanged as the base from which Disks() replays the journal.
    diskNames_ = names_;
}

// Gives a name only for a path whose parent is the watched folder itself, so files in subfolders
// are outside the model. Resolved parents are cached by their spelling, which spares a file system
// lookup on each call.
std::optional<std::string> PowerLoss::NameIn(const std::string& path) const {
    fs::path p(path);
    if (!p.has_filename())
        return std::nullopt;
    const std::string parent = p.parent_path().string();
    auto it = canonical_.find(parent);
    if (it == canonical_.end())
        it = canonical_.emplace(parent, CanonicalPath(parent)).first;
    if (it->second != folder_)
        return std::nullopt;
    return p.filename().string();
}

bool PowerLoss::IsFolder(const std::string& path) const {
    return CanonicalPath(path) == folder_;
}

// Returns -1 both for a path outside the folder and for a name the model lacks, but only the
// second is noted as unfollowed.
int PowerLoss::FileOf(const std::string& path, const char* what) {
    const auto name = NameIn(path);
    if (!name)
        return -1;
    auto it = names_.find(*name);
    if (it == names_.end()) {
        unfollowed_.push_back(std::string(what) + " of " + *name + ", which the folder lacks");
        return -1;
    }
    return it->second;
}

// All pairs of one change form a single journal entry, so a rename is never replayed with only its
// new name made or only its old one gone.
void PowerLoss::Change(const NameChange& change) {
    for (const auto& [name, file] : change) {
        if (file < 0)
            names_.erase(name);
        else
            names_[name] = file;
    }
    journal_.push_back(change);
}

int PowerLoss::Observe(const FileCall& c) {
    // With cutAt_ 3, calls 0, 1 and 2 run and the fourth fails. Once went_ is set it stays set,
    // and failed calls do not raise made_.
    if (went_ || (cutAt_ >= 0 && made_ >= cutAt_)) {
        went_ = true;
        return EIO;
    }
    // Counts calls of any kind and on any path, so a cut can also fall on a read or on a file
    // elsewhere.
    ++made_;
    const std::string path(c.path);
    const std::string other(c.other);
    switch (c.call) {
    case Call::Create: {
        const auto name = NameIn(path);
        // Opened to be made where it may exist already: the file that is
        // there stays (nothing here creates with truncation).
        if (name && names_.count(*name) == 0) {
            // The new file has no flushed bytes, so a disk may show its name with no contents
            // until its first flush.
            files_.push_back({});
            Change({{*name, static_cast<int>(files_.size() - 1)}});
        }
        break;
    }
    case Call::Write: {
        const int f = FileOf(path, "a write");
        if (f >= 0 && c.size > 0) {
            std::string& bytes = files_[static_cast<std::size_t>(f)].bytes;
            const std::size_t end = static_cast<std::size_t>(c.offset + c.size);
            // A write past the end fills the gap with zeros: 5 bytes at offset 10 of an 8-byte
            // file make it 15 long, with bytes 8 and 9 zero.
            if (bytes.size() < end)
                bytes.resize(end, '\0');
            std::memcpy(&bytes[static_cast<std::size_t>(c.offset)], c.data,
                        static_cast<std::size_t>(c.size));
        }
        break;
    }
    case Call::Copy: {
        const int f = FileOf(path, "a copy");
        if (f < 0)
            break;
        std::string source;
        // A source in the folder is taken from the model, one elsewhere from the real file.
        if (NameIn(other)) {
            const int from = FileOf(other, "a copy");
            if (from < 0)
                break;
            source = files_[static_cast<std::size_t>(from)].bytes;
        } else {
            source = ReadBytes(other);
        }
        // A copy stops at the end of its source.
        const std::size_t at = static_cast<std::size_t>(c.otherOffset);
        // From a 100-byte source, 50 bytes at offset 80 give only 20. The test also keeps substr
        // from throwing when the offset lies beyond the end.
        const std::string part =
            at < source.size() ? source.substr(at, static_cast<std::size_t>(c.size)) : "";
        std::string& bytes = files_[static_cast<std::size_t>(f)].bytes;
        const std::size_t end = static_cast<std::size_t>(c.offset) + part.size();
        if (bytes.size() < end)
            bytes.resize(end, '\0');
        bytes.replace(static_cast<std::size_t>(c.offset), part.size(), part);
        break;
    }
    case Call::Flush: {
        const int f = FileOf(path, "a flush");
        if (f >= 0)
            files_[static_cast<std::size_t>(f)].flushed = files_[static_cast<std::size_t>(f)].bytes;
        break;
    }
    case Call::FlushFolder:
        // A journal commits in order: the flush of a folder puts every name
        // change before it on disk.
        if (IsFolder(path))
            committed_ = journal_.size();
        break;
    case Call::Rename:
    case Call::Link: {
        const auto from = NameIn(path);
        const auto to = NameIn(other);
        if (!from && !to)
            break;
        if (!from || !to) {
            unfollowed_.push_back("a rename across the folder's edge: " + path + " > " + other);
            break;
        }
        const int f = FileOf(path, "a rename");
        // A file that the target name held before stays in files_, since journal states before
        // this change still point to it.
        if (f >= 0)
            Change({{*to, f}, {*from, -1}});
        break;
    }
    case Call::Remove: {
        const auto name = NameIn(path);
        // Removing a name the model does not hold adds nothing to the journal.
        if (name && names_.count(*name))
            Change({{*name, -1}});
        break;
    }
    case Call::Open:
    case Call::Read:
    case Call::Advise:
    case Call::Close:
    case Call::Lock:
    case Call::ListFolder:
    case Call::MakeFolder:
        break;
    }
    return 0;
}

FolderImage PowerLoss::Running() const {
    FolderImage image;
    for (const auto& [name, f] : names_)
        image[name] = files_[static_cast<std::size_t>(f)].bytes;
    return image;
}

std::vector<FolderImage> PowerLoss::Disks() const {
    // The points up to which the page cache may have written back: nothing,
    // every page boundary inside a file, everything.
    std::set<std::size_t> cuts = {0, std::string::npos};
    // A length of 10000 adds cuts at 4096 and 8192; its end is covered by npos. Both lengths
    // count, as either version may be the longer.
    for (const File& f : files_)
        for (std::size_t p = PageSize; p < std::max(f.bytes.size(), f.flushed.size());
             p += PageSize)
            cuts.insert(p);
    // Different cuts often give equal images; the set keeps one of each.
    std::set<FolderImage> disks;
    std::map<std::string, int> names = diskNames_;
    // Here j is the number of name changes on disk. With three in the journal and committed_ at 1,
    // images are made for j = 1, 2 and 3.
    for (std::size_t j = 0; j <= journal_.size(); ++j) {
        if (j > 0)
            for (const auto& [name, file] : journal_[j - 1]) {
                if (file < 0)
                    names.erase(name);
                else
                    names[name] = file;
            }
        // Skipped only after the change is applied, because later states build on it.
        if (j < committed_)
            continue;
        for (std::size_t cut : cuts) {
            FolderImage image;
            for (const auto& [name, f] : names) {
                const File& file = files_[static_cast<std::size_t>(f)];
                image[name] = WrittenBackTo(file.bytes, file.flushed, cut);
            }
            disks.insert(image);
        }
    }
    return std::vector<FolderImage>(disks.begin(), disks.end());
}

std::string CanonicalPath(std::string path) {
    // Trailing slashes go first so that both spellings of a folder compare equal; the root "/" is
    // kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::error_code ec;
    // Accepts a path whose last parts do not exist yet. On an error the path is returned
    // unresolved instead of throwing.
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    return ec ? path : p.string();
}

FolderImage ReadFolder(const std::string& folder) {
    FolderImage image;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file())
            image[e.path().filename().string()] = ReadBytes(e.path().string());
    return image;
}

void PutFolder(const std::string& folder, const FolderImage& image) {
    // Only regular files are cleared; subfolders stay.
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file())
            fs::remove(e.path());
    for (const auto& [name, bytes] : image)
        WriteBytes((fs::path(folder) / name).string(), bytes);
}

} // namespace testsupport
