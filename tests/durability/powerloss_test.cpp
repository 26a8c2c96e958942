// Every writer with the power failing at each of its system calls in turn,
// and once more after it returned: whatever the disk kept, each file the
// writer changes is found with its old bytes or its new bytes, never with
// anything else; once a replacement has returned, only its new bytes. After
// the restart the change can be made again, and leaves no scratch copy.
#include "durability/writers.h"

#include "support/powerloss.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

using durability::Writer;
using testsupport::FolderImage;

std::optional<std::string> FileIn(const FolderImage& image, const std::string& name) {
    auto it = image.find(name);
    if (it == image.end())
        return std::nullopt;
    return it->second;
}

std::string Shown(const std::optional<std::string>& bytes) {
    if (!bytes)
        return "(no file)";
    return std::to_string(bytes->size()) + " bytes";
}

std::set<std::string> NamesOf(const FolderImage& image) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : image)
        names.insert(name);
    return names;
}

TEST(PowerLoss, EveryWriterLeavesTheOldOrTheNewBytesAtEveryCut) {
    for (const Writer& w : durability::Writers()) {
        SCOPED_TRACE(w.name);
        // The change without a failure: its calls and its result.
        FolderImage after;
        int64_t calls = 0;
        {
            testsupport::TempDir dir;
            testsupport::PutFolder(dir.Path(), w.before);
            testsupport::PowerLoss watch(dir.Path());
            w.change(dir.Path());
            calls = watch.CallsMade();
            after = testsupport::ReadFolder(dir.Path());
            ASSERT_EQ(watch.Running(), after) << "the layer lost track of the folder";
        }
        ASSERT_GT(calls, 0);
        for (const std::string& t : w.targets)
            ASSERT_NE(FileIn(after, t), FileIn(w.before, t)) << t << " is not changed";

        for (int64_t cut = 0; cut <= calls; ++cut) {
            SCOPED_TRACE("power lost before call " + std::to_string(cut) + " of " +
                         std::to_string(calls));
            testsupport::TempDir dir;
            testsupport::PutFolder(dir.Path(), w.before);
            std::vector<FolderImage> disks;
            bool finished = false;
            {
                testsupport::PowerLoss loss(dir.Path(), cut);
                try {
                    w.change(dir.Path());
                    finished = true;
                } catch (const std::exception&) {
                }
                ASSERT_EQ(loss.Unfollowed(), std::vector<std::string>{});
                ASSERT_EQ(loss.Running(), testsupport::ReadFolder(dir.Path()))
                    << "the layer lost track of the folder";
                disks = loss.Disks();
            }
            // Power lost after the rename, a change may still return (the
            // flush of the folder is not undone by failing); only one that
            // returned with the power on promises its new bytes, a write in
            // place as much as a replacement.
            const bool returned = cut == calls;
            ASSERT_TRUE(finished || !returned);
            ASSERT_FALSE(disks.empty());
            for (const FolderImage& disk : disks) {
                for (const std::string& t : w.targets) {
                    const auto found = FileIn(disk, t);
                    if (returned) {
                        EXPECT_EQ(found, FileIn(after, t))
                            << t << " after the change returned: " << Shown(found);
                    } else {
                        EXPECT_TRUE(found == FileIn(w.before, t) || found == FileIn(after, t))
                            << t << " is neither old nor new: " << Shown(found);
                    }
                }
                if (!w.locked)
                    continue;
                // The restart: the change made again goes through and leaves
                // only the folder's files.
                testsupport::PutFolder(dir.Path(), disk);
                EXPECT_NO_THROW(w.change(dir.Path()));
                EXPECT_EQ(NamesOf(testsupport::ReadFolder(dir.Path())), NamesOf(after));
            }
        }
    }
}

} // namespace
