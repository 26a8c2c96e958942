/*
 * Helpers for randomised store tests: one kills a forked child partway through a change and checks
 * the list it leaves, the other draws names that collide often. Both take their randomness from a
 * seeded generator, so the drawn delays and names repeat from run to run, though where a kill
 * lands does not.
 */
#include "storefixture.h"

#include "shared/strings.h"
#include "store/listcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace storetest {

void KillDuringChange(const std::string& path, const std::string& old, const std::string& changed,
                      const std::function<void()>& change, std::chrono::microseconds span,
                      int rounds, unsigned seed) {
    const std::filesystem::path list(path);
    std::mt19937 rng(seed);
    for (int round = 0; round < rounds; ++round) {
        testsupport::WriteBytes(path, old);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves by _exit, so it never returns into the test runner copied by fork or
        // runs its exit handlers.
        if (child == 0) {
            try {
                change();
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        // The + 1 makes the delay run from 0 to span inclusive and keeps the divisor nonzero when
        // span is 0.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % (span.count() + 1)));
        ::kill(child, SIGKILL);
        // Until this wait a finished child keeps its pid, so the kill cannot hit another process;
        // after it, nothing is still writing the list.
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = testsupport::ReadBytes(path);
        EXPECT_TRUE(now == old || now == changed) << "round " << round;
        EXPECT_TRUE(store::CheckList(path).empty()) << "round " << round;
        for (const auto& e : std::filesystem::directory_iterator(list.parent_path()))
            if (e.path().filename() != list.filename())
                std::filesystem::remove(e.path());
    }
}

std::vector<std::string> RandomNames(std::mt19937& rng, std::size_t n, bool sorted) {
    const std::string alphabet = " ABBCD";
    std::vector<std::string> names;
    for (std::size_t k = 0; k < n; ++k) {
        std::string s;
        // One to five characters; B stands twice among the six letters, so it comes up about one
        // time in three.
        for (std::size_t len = 1 + rng() % 5; len > 0; --len)
            s += alphabet[rng() % alphabet.size()];
        names.push_back(s);
    }
    if (sorted)
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return shared::Trimmed(a) < shared::Trimmed(b);
        });
    return names;
}

} // namespace storetest
