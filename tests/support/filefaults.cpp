/*
 * One process-wide object sees each call the hook point passes and decides whether it runs. Under
 * a single lock it counts the step and may fail it, then copies the call into the live logs, then
 * asks the live faults. Logs and faults enter their own address in its lists when built and take
 * it out when destroyed, so the lists own nothing. The step counter works apart from both lists
 * and is driven by the three free functions.
 */
#include "support/filefaults.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace testsupport {

// The hooks the tests install once: the step counter, then every log and
// fault alive, in the order they were made. The calls come on every thread
// that makes them (the search's workers) and take turns; a fault's decision
// may itself call the file layer.
class Hooks : public platform::filehooks::FileHooks {
public:
    // The first use builds the object, and its constructor installs the hook; before that, nothing
    // is counted, logged or failed.
    static Hooks& Get() {
        static Hooks hooks;
        return hooks;
    }

    int Before(const FileCall& c) override {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (counting && c.scratch &&
            (c.call == Call::Write || c.call == Call::Copy || c.call == Call::Flush ||
             c.call == Call::Rename || c.call == Call::Link)) {
            ++steps;
            // The test is for equality, so just one step fails: with armed at 2, the first write
            // runs, the flush after it gets EIO and a later rename runs again. The return comes
            // before the logs, so they do not hold the failed step.
            if (armed != 0 && steps == armed)
                return EIO;
        }
        for (FileCallLog* log : logs)
            log->calls_.push_back(
                {c.call, std::string(c.path), std::string(c.other), c.offset, c.size, c.scratch});
        // The first nonzero answer wins and later faults are not asked. The logs already hold the
        // call at this point, even when it fails here.
        for (FileFault* fault : faults)
            if (int err = fault->decide_(c))
                return err;
        return 0;
    }

    // Recursive because a decision that calls the file layer enters Before again on the same
    // thread while the lock is held; a plain mutex would deadlock there.
    std::recursive_mutex mutex;
    int armed = 0;
    int steps = 0;
    bool counting = false;
    std::vector<FileCallLog*> logs;
    std::vector<FileFault*> faults;

private:
    Hooks() { platform::filehooks::InstallFileHooks(this); }
};

void FailAtStep(int step) {
    Hooks& h = Hooks::Get();
    std::lock_guard<std::recursive_mutex> lock(h.mutex);
    h.armed = step;
    h.steps = 0;
    h.counting = true;
}

int StepsTaken() {
    Hooks& h = Hooks::Get();
    std::lock_guard<std::recursive_mutex> lock(h.mutex);
    return h.steps;
}

void ResetSteps() {
    Hooks& h = Hooks::Get();
    std::lock_guard<std::recursive_mutex> lock(h.mutex);
    h.armed = 0;
    h.steps = 0;
    h.counting = false;
}

FileCallLog::FileCallLog() {
    Hooks& h = Hooks::Get();
    std::lock_guard<std::recursive_mutex> lock(h.mutex);
    h.logs.push_back(this);
}

FileCallLog::~FileCallLog() {
    Hooks& h = Hooks::Get();
    std::lock_guard<std::recursive_mutex> lock(h.mutex);
    auto& logs = h.logs;
    logs.erase(std::remove(logs.begin(), logs.end(), this), logs.end());
}

std::vector<LoggedCall> FileCallLog::Only(const std::vector<Call>& kinds) const {
    std::vector<LoggedCall> out;
    for (const LoggedCall& c : calls_)
        if (std::find(kinds.begin(), kinds.end(), c.call) != kinds.end())
            out.push_back(c);
    return out;
}

// The decision is stored before the fault is listed, so a call on another thread cannot meet a
// fault without one.
FileFault::FileFault(std::function<int(const FileCall&)> decide) : decide_(std::move(decide)) {
    Hooks& h = Hooks::Get();
    std::lock_guard<std::recursive_mutex> lock(h.mutex);
    h.faults.push_back(this);
}

FileFault::~FileFault() {
    Hooks& h = Hooks::Get();
    std::lock_guard<std::recursive_mutex> lock(h.mutex);
    auto& faults = h.faults;
    faults.erase(std::remove(faults.begin(), faults.end(), this), faults.end());
}

const char* CallName(Call call) {
    switch (call) {
    case Call::Open:
        return "open";
    case Call::Create:
        return "create";
    case Call::Read:
        return "read";
    case Call::Write:
        return "write";
    case Call::Copy:
        return "copy";
    case Call::Advise:
        return "advise";
    case Call::Flush:
        return "flush";
    case Call::FlushFolder:
        return "flush folder";
    case Call::Close:
        return "close";
    case Call::Lock:
        return "lock";
    case Call::Rename:
        return "rename";
    case Call::Link:
        return "link";
    case Call::Remove:
        return "remove";
    case Call::ListFolder:
        return "list folder";
    case Call::MakeFolder:
        return "make folder";
    }
    return "?";
}

} // namespace testsupport
