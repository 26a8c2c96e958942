// The system calls of every writer, in their order: a new copy is written
// whole, flushed and closed (its close checked) before it is renamed over
// the target, and the folder is flushed after the rename; the target itself
// is never written, truncated or removed. The two in-place writes are one
// write each, under the list's writer lock.
#include "durability/writers.h"

#include "platform/files.h"
#include "support/filefaults.h"
#include "support/powerloss.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using durability::Writer;
using testsupport::Call;
using testsupport::LoggedCall;

// The calls as their kinds and who they concern, for messages.
struct Calls {
    std::vector<LoggedCall> calls;
    std::string folder; // canonical

    // The name of a path directly in the folder, or "" when it lies elsewhere.
    std::string NameOf(const std::string& path) const {
        fs::path p(path);
        if (!p.has_filename() || testsupport::CanonicalPath(p.parent_path().string()) != folder)
            return "";
        return p.filename().string();
    }
    bool IsFolder(const std::string& path) const {
        return testsupport::CanonicalPath(path) == folder;
    }
    bool Is(const LoggedCall& c, Call kind, const std::string& name) const {
        return c.call == kind && NameOf(c.path) == name;
    }
    std::string Listing() const {
        std::string out;
        for (const LoggedCall& c : calls) {
            out += std::string(testsupport::CallName(c.call)) + " " +
                   (IsFolder(c.path)         ? "(folder)"
                    : NameOf(c.path).empty() ? c.path
                                             : NameOf(c.path));
            if (!c.other.empty())
                out += " > " + (NameOf(c.other).empty() ? c.other : NameOf(c.other));
            if (c.call == Call::Write || c.call == Call::Copy || c.call == Call::Read)
                out += " @" + std::to_string(c.offset) + "+" + std::to_string(c.size);
            out += "\n";
        }
        return out;
    }
};

// What is wrong with the replacement of target among the calls; empty when
// nothing is.
std::vector<std::string> ReplacementProblems(const Calls& log, const std::string& target,
                                             const Writer& w) {
    const auto& calls = log.calls;
    const Call putInPlace = w.way == Writer::Way::CreatesNew ? Call::Link : Call::Rename;
    std::vector<std::string> problems;
    auto problem = [&](const std::string& p) { problems.push_back(target + ": " + p); };

    // The one call that puts a new copy in the target's place.
    std::size_t put = calls.size();
    for (std::size_t k = 0; k < calls.size(); ++k) {
        if ((calls[k].call == Call::Rename || calls[k].call == Call::Link) &&
            log.NameOf(calls[k].other) == target) {
            if (put != calls.size())
                problem("put in place twice");
            put = k;
        }
    }
    if (put == calls.size()) {
        problem("no new copy is put in its place");
        return problems;
    }
    if (calls[put].call != putInPlace)
        problem(std::string("put in place by ") + testsupport::CallName(calls[put].call) +
                ", not by " + testsupport::CallName(putInPlace));
    const std::string copy = log.NameOf(calls[put].path);
    if (copy.empty())
        problem("its new copy lies in another folder");
    if (!calls[put].scratch)
        problem("the rename is not marked as that of a new copy");

    // The new copy: made, written, flushed, closed, renamed, in that order.
    std::size_t created = calls.size(), flushed = calls.size(), closed = calls.size();
    for (std::size_t k = 0; k < calls.size(); ++k) {
        const LoggedCall& c = calls[k];
        if (log.NameOf(c.path) != copy)
            continue;
        switch (c.call) {
        case Call::Create:
            if (created != calls.size())
                problem("its copy is created twice");
            created = k;
            break;
        case Call::Write:
        case Call::Copy:
            if (k < created || k > flushed)
                problem("a write of the copy at call " + std::to_string(k) +
                        " is not between its creation and its flush");
            break;
        case Call::Flush:
            if (flushed != calls.size())
                problem("its copy is flushed twice");
            flushed = k;
            break;
        case Call::Close:
            if (k < flushed)
                problem("its copy is closed before its flush");
            closed = std::min(closed, k);
            break;
        case Call::Remove:
            problem("its copy is removed");
            break;
        default:
            break;
        }
    }
    if (created == calls.size())
        problem("its copy is not created in its folder");
    if (flushed == calls.size())
        problem("its copy is never flushed");
    else if (flushed > put)
        problem("its copy is flushed after the rename");
    if (closed == calls.size() || closed > put)
        problem("its copy is not closed before the rename");

    // The folder is flushed after the rename.
    std::size_t opened = calls.size(), folderFlushed = calls.size();
    for (std::size_t k = put + 1; k < calls.size(); ++k) {
        if (calls[k].call == Call::Open && log.IsFolder(calls[k].path) && opened == calls.size())
            opened = k;
        if (calls[k].call == Call::FlushFolder && log.IsFolder(calls[k].path)) {
            folderFlushed = k;
            break;
        }
    }
    if (folderFlushed == calls.size())
        problem("its folder is not flushed after the rename");
    else if (opened > folderFlushed)
        problem("its folder is flushed without being opened");

    // The target itself is only read.
    for (std::size_t k = 0; k < calls.size(); ++k) {
        const LoggedCall& c = calls[k];
        if (log.NameOf(c.path) != target)
            continue;
        if (c.call == Call::Write || c.call == Call::Copy || c.call == Call::Create ||
            c.call == Call::Remove || c.call == Call::Rename || c.call == Call::Link)
            problem(std::string("the target itself gets a ") + testsupport::CallName(c.call) +
                    " at call " + std::to_string(k));
    }

    // The writer lock of the target: taken before the copy is begun and
    // before the reads the copy is made from, held over the rename.
    if (w.locked) {
        std::size_t locked = calls.size();
        for (std::size_t k = 0; k < created && k < calls.size(); ++k)
            if (log.Is(calls[k], Call::Lock, target))
                locked = k;
        if (locked == calls.size()) {
            problem("its writer lock is not taken before the copy is begun");
        } else {
            for (std::size_t k = locked + 1; k < put; ++k)
                if (log.Is(calls[k], Call::Close, target))
                    problem("its writer lock ends before the rename, at call " + std::to_string(k));
            bool released = false;
            for (std::size_t k = put + 1; k < calls.size(); ++k)
                released = released || log.Is(calls[k], Call::Close, target);
            if (!released)
                problem("its locked opening is not closed after the rename");
        }
        for (std::size_t k = created; k < put; ++k) {
            const LoggedCall& c = calls[k];
            if ((log.Is(c, Call::Read, target) ||
                 (c.call == Call::Copy && log.NameOf(c.other) == target)) &&
                k < locked)
                problem("read before its writer lock is taken");
        }
    }
    return problems;
}

// What is wrong with an in-place write of target.
std::vector<std::string> InPlaceProblems(const Calls& log, const std::string& target) {
    std::vector<std::string> problems;
    auto problem = [&](const std::string& p) { problems.push_back(target + ": " + p); };
    std::size_t locked = log.calls.size(), writes = 0, lastWrite = 0, flushed = 0;
    for (std::size_t k = 0; k < log.calls.size(); ++k) {
        const LoggedCall& c = log.calls[k];
        if (log.Is(c, Call::Flush, target) && writes > 0)
            flushed = k;
        if (c.call == Call::Create || c.call == Call::Rename || c.call == Call::Link ||
            c.call == Call::Remove || c.call == Call::Copy)
            problem(std::string("a ") + testsupport::CallName(c.call) + " at call " +
                    std::to_string(k));
        if (log.Is(c, Call::Lock, target) && locked == log.calls.size())
            locked = k;
        if (log.Is(c, Call::Write, target)) {
            ++writes;
            lastWrite = k;
            if (k < locked)
                problem("written before its writer lock is taken");
        }
    }
    if (writes != 1)
        problem(std::to_string(writes) + " writes, not one");
    // On the disk before the change is reported done.
    else if (flushed < lastWrite)
        problem("not flushed after its write");
    return problems;
}

TEST(WriterCalls, EveryReplacementIsWrittenFlushedClosedRenamedThenItsFolderFlushed) {
    for (const Writer& w : durability::Writers()) {
        SCOPED_TRACE(w.name);
        testsupport::TempDir dir;
        testsupport::PutFolder(dir.Path(), w.before);
        Calls log;
        log.folder = testsupport::CanonicalPath(dir.Path());
        {
            testsupport::FileCallLog recorded;
            w.change(dir.Path());
            log.calls = recorded.Calls();
        }
        std::vector<std::string> problems;
        for (const std::string& target : w.targets) {
            const auto found = w.way == Writer::Way::InPlace ? InPlaceProblems(log, target)
                                                             : ReplacementProblems(log, target, w);
            problems.insert(problems.end(), found.begin(), found.end());
        }
        EXPECT_EQ(problems, std::vector<std::string>{}) << log.Listing();
        // Nothing but the targets is left new in the folder.
        std::vector<std::string> expected;
        for (const auto& [name, bytes] : w.before)
            expected.push_back(name);
        for (const std::string& t : w.targets)
            if (!w.before.count(t))
                expected.push_back(t);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dir.Entries(), expected);
    }
}

// A new copy whose close fails (where a file system reports a late write
// error) never takes the target's place: the writer fails, and the folder is
// as it was.
TEST(WriterCalls, AFailedCloseOfTheNewCopyFailsTheWriterAndKeepsTheOldFile) {
    for (const Writer& w : durability::Writers()) {
        if (w.way == Writer::Way::InPlace)
            continue;
        SCOPED_TRACE(w.name);
        testsupport::TempDir dir;
        testsupport::PutFolder(dir.Path(), w.before);
        {
            testsupport::FileFault fault([](const testsupport::FileCall& c) {
                return c.call == Call::Close && c.scratch ? EIO : 0;
            });
            EXPECT_ANY_THROW(w.change(dir.Path()));
        }
        EXPECT_EQ(testsupport::ReadFolder(dir.Path()), w.before);
    }
}

} // namespace
