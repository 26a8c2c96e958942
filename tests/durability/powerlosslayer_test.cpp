// The power-loss layer itself, fed call sequences by hand: the sound order of
// a replacement keeps the old or the new file at every cut, and each known
// way to get it wrong shows a file that is neither, or loses a change that
// was reported done.
#include "support/powerloss.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using testsupport::Call;
using testsupport::FileCall;
using testsupport::FolderImage;

struct Step {
    Step(Call c, std::string n, std::string o = "", uint64_t at = 0, std::string b = "")
        : call(c), name(std::move(n)), other(std::move(o)), offset(at), bytes(std::move(b)) {}
    Call call;
    std::string name;  // in the folder; "" for the folder itself
    std::string other; // Rename: the new name
    uint64_t offset;
    std::string bytes; // Write
};

// Feeds the first n steps to a layer on folder; returns its disks.
std::vector<FolderImage> DisksAfter(const testsupport::TempDir& dir, const std::vector<Step>& steps,
                                    std::size_t n) {
    testsupport::PowerLoss loss(dir.Path());
    for (std::size_t k = 0; k < n; ++k) {
        const Step& s = steps[k];
        const std::string path = s.name.empty() ? dir.Path() : dir.File(s.name);
        const std::string other = s.other.empty() ? "" : dir.File(s.other);
        FileCall c(s.call, path, other);
        c.offset = s.offset;
        c.size = s.bytes.size();
        c.data = s.bytes.data();
        EXPECT_EQ(loss.Observe(c), 0);
    }
    EXPECT_EQ(loss.Unfollowed(), std::vector<std::string>{});
    return loss.Disks();
}

std::optional<std::string> Target(const FolderImage& disk) {
    auto it = disk.find("t");
    return it == disk.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// True when at every cut each disk holds the old or the new target, and after
// the last step only the new one.
bool OldOrNewAtEveryCut(const std::vector<Step>& steps, const std::string& old,
                        const std::string& fresh) {
    testsupport::TempDir dir;
    testsupport::WriteBytes(dir.File("t"), old);
    for (std::size_t n = 0; n <= steps.size(); ++n)
        for (const FolderImage& disk : DisksAfter(dir, steps, n)) {
            const auto t = Target(disk);
            if (n == steps.size() ? t != fresh : (t != old && t != fresh))
                return false;
        }
    return true;
}

TEST(PowerLossLayer, ShowsEachWrongOrderOfAReplacement) {
    const Step create{Call::Create, "s"};
    const Step write{Call::Write, "s", "", 0, "new bytes"};
    const Step flush{Call::Flush, "s"};
    const Step close{Call::Close, "s"};
    const Step rename{Call::Rename, "s", "t"};
    const Step flushFolder{Call::FlushFolder, ""};
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool sound;
    } cases[] = {
        {"written, flushed, closed, renamed, folder flushed",
         {create, write, flush, close, rename, flushFolder},
         true},
        {"no flush of the copy", {create, write, close, rename, flushFolder}, false},
        {"renamed before its flush", {create, write, close, rename, flush, flushFolder}, false},
        {"no flush of the folder", {create, write, flush, close, rename}, false},
        {"the target written in place", {Step{Call::Write, "t", "", 0, "new bytes"}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OldOrNewAtEveryCut(c.steps, "old", "new bytes"), c.sound) << c.what;
}

// Unflushed bytes reach the disk page by page, so a write in place that
// crosses a page boundary may be found half done; one inside a page may not.
TEST(PowerLossLayer, AWriteInPlaceTearsOnlyAcrossAPageBoundary) {
    const std::size_t page = testsupport::PowerLoss::PageSize;
    const std::string old(2 * page, 'a');
    struct Case {
        uint64_t offset;
        bool torn;
    } cases[] = {{100, false}, {page - 100, true}, {page + 100, false}};
    for (const Case& c : cases) {
        std::string fresh = old;
        fresh.replace(c.offset, 382, std::string(382, 'b'));
        const std::vector<Step> steps = {{Call::Write, "t", "", c.offset, std::string(382, 'b')}};
        testsupport::TempDir dir;
        testsupport::WriteBytes(dir.File("t"), old);
        bool torn = false;
        for (const FolderImage& disk : DisksAfter(dir, steps, 1))
            torn = torn || (Target(disk) != old && Target(disk) != fresh);
        EXPECT_EQ(torn, c.torn) << c.offset;
    }
}

// A name made, renamed or removed stays on disk only once its folder is
// flushed; the file system may commit it earlier, in order.
TEST(PowerLossLayer, NameChangesAreKeptInOrderUpToTheFolderFlush) {
    testsupport::TempDir dir;
    testsupport::WriteBytes(dir.File("a"), "A");
    const std::vector<Step> steps = {{Call::Rename, "a", "b"},
                                     {Call::Rename, "b", "c"},
                                     {Call::FlushFolder, ""},
                                     {Call::Remove, "c"}};
    auto names = [](const std::vector<FolderImage>& disks) {
        std::vector<std::string> out;
        for (const FolderImage& d : disks)
            out.push_back(d.empty() ? "-" : d.begin()->first + "=" + d.begin()->second);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(DisksAfter(dir, steps, 2)), (std::vector<std::string>{"a=A", "b=A", "c=A"}));
    EXPECT_EQ(names(DisksAfter(dir, steps, 3)), std::vector<std::string>{"c=A"});
    EXPECT_EQ(names(DisksAfter(dir, steps, 4)), (std::vector<std::string>{"-", "c=A"}));
}

} // namespace
