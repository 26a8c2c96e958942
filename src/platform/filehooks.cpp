/*
 * Keeps three process-wide switches in atomics, so that threads read them without a lock. Each
 * setter swaps in the new value and returns the old one, which the caller can use to restore it.
 */
#include "platform/filehooks.h"

#include <atomic>

namespace platform::filehooks {

namespace {

std::atomic<FileHooks*> hooks{nullptr};
std::atomic<std::chrono::milliseconds::rep> lockWait{30000};
std::atomic<KeptRecords> keptRecords{KeptRecords::Blocks};

} // namespace

FileHooks* InstallFileHooks(FileHooks* installed) {
    // Release here pairs with the acquire in InstalledFileHooks: a thread that sees the pointer
    // also sees the object fully built.
    return hooks.exchange(installed, std::memory_order_acq_rel);
}

FileHooks* InstalledFileHooks() {
    return hooks.load(std::memory_order_acquire);
}

std::chrono::milliseconds SetLockWait(std::chrono::milliseconds wait) {
    return std::chrono::milliseconds(lockWait.exchange(wait.count()));
}

std::chrono::milliseconds LockWait() {
    return std::chrono::milliseconds(lockWait.load());
}

KeptRecords SetKeptRecords(KeptRecords how) {
    return keptRecords.exchange(how);
}

KeptRecords KeptRecordsWay() {
    return keptRecords.load();
}

} // namespace platform::filehooks
