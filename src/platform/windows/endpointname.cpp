/*
 * Builds and parses the names of endpoint socket files, and finds the files by scanning the
 * folder. The name alone carries both creation order and handle, so no file is opened: names are
 * parsed first, then sorted, and only then checked to be sockets of the current user. Looking up a
 * handle walks that same list.
 */
#include "platform/windows/endpointname.h"

#include "platform/windows/endpointfolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace platform::windows {

namespace {

constexpr std::size_t NameLength = 3 + 16 + 1 + 8;

// The caller must make sure that from + n lies within s; HandleOfFileName compares the size first.
bool IsLowerHex(const std::string& s, std::size_t from, std::size_t n) {
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from),
                       s.begin() + static_cast<std::ptrdiff_t>(from + n),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

uint64_t NextCreationMark() {
    static std::atomic<uint64_t> last{0};
    auto now = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    uint64_t prev = last.load();
    uint64_t mark;
    do {
        // The clock may not have moved since the last call: with last at 500 and now at 500, the
        // mark is 501. A failed exchange reloads prev, so the maximum is taken again.
        mark = std::max(now, prev + 1);
    } while (!last.compare_exchange_weak(prev, mark));
    return mark;
}

std::string EndpointFileName(uint64_t mark, WindowHandle handle) {
    char buf[NameLength + 1];
    std::snprintf(buf, sizeof buf, "qw-%016llx-%08x", static_cast<unsigned long long>(mark),
                  static_cast<unsigned>(handle));
    return buf;
}

WindowHandle HandleOfFileName(const std::string& name) {
    // The second dash sits at 3 + 16 = 19 and the handle starts at 20. With its 8 digits checked
    // here, stoul below cannot throw.
    if (name.size() != NameLength || name.compare(0, 3, "qw-") != 0 || name[19] != '-' ||
        !IsLowerHex(name, 3, 16) || !IsLowerHex(name, 20, 8))
        return 0;
    auto handle = static_cast<WindowHandle>(std::stoul(name.substr(20), nullptr, 16));
    return handle <= 0x7FFFFFFF ? handle : 0;
}

std::vector<EndpointFile> EndpointFiles(const std::string& folder) {
    std::vector<std::pair<std::string, WindowHandle>> names;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (WindowHandle handle = HandleOfFileName(name))
            names.emplace_back(name, handle);
    }
    std::sort(names.begin(), names.end());
    std::vector<EndpointFile> files;
    for (const auto& [name, handle] : names) {
        // The folder must end in "/", as EndpointFolder returns it.
        std::string path = folder + name;
        if (IsOwnSocket(path))
            files.push_back({handle, path});
    }
    return files;
}

std::string FindEndpoint(const std::string& folder, WindowHandle handle) {
    if (handle == 0)
        return {};
    for (const EndpointFile& file : EndpointFiles(folder))
        if (file.handle == handle)
            return file.path;
    return {};
}

} // namespace platform::windows
