#include "storefixture.h"

#include "store/listcheck.h"

#include <gtest/gtest.h>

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
        if (child == 0) {
            try {
                change();
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % (span.count() + 1)));
        ::kill(child, SIGKILL);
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

} // namespace storetest
