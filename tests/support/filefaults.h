// Faults and records of the file layer's system calls, through its hook point
// (platform/filehooks.h). Every object here takes part while it lives; they
// may be combined. Calls may come on several threads at once (a search's
// workers): they take turns, and a decision runs on the thread of its call.
#pragma once

#include "platform/filehooks.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

using platform::filehooks::Call;
using platform::filehooks::FileCall;

// The steps of replacements: each write of a new copy, its flush and the
// rename (or link) that puts it in place count one. From now on the step-th
// fails as the system would fail it (EIO); 0 only counts. (A FileFault can
// fail any other call, the close of a copy among them.)
void FailAtStep(int step);
// The steps counted since FailAtStep or ResetSteps.
int StepsTaken();
// Neither fails nor counts any longer.
void ResetSteps();

// One call as it was made.
struct LoggedCall {
    Call call;
    std::string path;
    std::string other;
    uint64_t offset = 0;
    uint64_t size = 0;
    bool scratch = false;
};

// Every call made while it lives, in order.
class FileCallLog {
public:
    FileCallLog();
    ~FileCallLog();
    FileCallLog(const FileCallLog&) = delete;
    FileCallLog& operator=(const FileCallLog&) = delete;

    // Once the calls it watched are done.
    const std::vector<LoggedCall>& Calls() const { return calls_; }
    // The calls of these kinds alone.
    std::vector<LoggedCall> Only(const std::vector<Call>& kinds) const;

private:
    friend class Hooks;
    std::vector<LoggedCall> calls_;
};

// Makes calls fail while it lives: decide returns 0 to let a call run, or
// the errno it fails with.
class FileFault {
public:
    explicit FileFault(std::function<int(const FileCall&)> decide);
    ~FileFault();
    FileFault(const FileFault&) = delete;
    FileFault& operator=(const FileFault&) = delete;

private:
    friend class Hooks;
    std::function<int(const FileCall&)> decide_;
};

// The name of a call's kind, for messages.
const char* CallName(Call call);

} // namespace testsupport
