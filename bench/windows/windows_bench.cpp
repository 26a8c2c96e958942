// quillon_windows_bench: the window list with endpoints that take a
// connection but never answer (a hung program). Listing ten of them is
// measured against listing one, in the same run, with the same wait.
#include "benchlists.h"
#include "results.h"

#include "platform/filehooks.h"
#include "platform/windows/endpointfolder.h"
#include "platform/windows/endpointname.h"
#include "platform/windows/windowlist.h"

#include <QCoreApplication>
#include <QLocalServer>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

namespace {

constexpr int WaitMs = 200;

// Endpoints in a folder of their own: sockets that the system connects to,
// while nothing in this thread ever reads a request from them.
class SilentWindows {
public:
    explicit SilentWindows(int n) : folder_(Folder() + "windows-" + std::to_string(n)) {
        qputenv(platform::filehooks::EndpointFolderVariable, folder_.c_str());
        std::string dir = platform::windows::EndpointFolder();
        if (dir.empty())
            throw std::runtime_error("no endpoint folder");
        for (int i = 0; i < n; ++i) {
            auto handle = static_cast<platform::windows::WindowHandle>(0x100 + i);
            std::string path = dir + platform::windows::EndpointFileName(
                                         platform::windows::NextCreationMark(), handle);
            servers_.push_back(std::make_unique<QLocalServer>());
            if (!servers_.back()->listen(QString::fromStdString(path)))
                throw std::runtime_error("cannot listen at " + path);
        }
    }
    double ListOnce() const {
        qputenv(platform::filehooks::EndpointFolderVariable, folder_.c_str());
        return Seconds([] {
            if (platform::windows::ListTopLevelWindows(WaitMs).empty())
                throw std::runtime_error("no window listed");
        });
    }

private:
    std::string folder_;
    std::vector<std::unique_ptr<QLocalServer>> servers_;
};

void BM_SilentWindows(benchmark::State& st) {
    SilentWindows one(1);
    SilentWindows ten(10);
    std::vector<double> oneTimes, tenTimes;
    for (auto _ : st) {
        for (int i = 0; i < 5; ++i) {
            oneTimes.push_back(one.ListOnce());
            tenTimes.push_back(ten.ListOnce());
        }
        st.SetIterationTime(Median(tenTimes));
    }
    double cost = Median(tenTimes), bound = Median(oneTimes);
    st.counters["ratio"] = bound > 0 ? cost / bound : 0;
    Record("window list, ten silent windows / one", std::to_string(WaitMs) + " ms wait", cost,
           bound, 1.3);
}

void RegisterAll() {
    benchmark::RegisterBenchmark("SilentWindows", BM_SilentWindows)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

} // namespace bench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::RunAndReport(argc, argv, "quillon_windows_bench", bench::RegisterAll);
}
