// The start-up of qln: every command but print and sync (which load Qt in
// their parts) on a list of one listing, against the same command of a build of qln
// that links nothing but its commands, the two run in turn in the same run;
// and print started through qln against its part started directly, which is
// what running the part in qln's place costs.
#include "benchlists.h"
#include "qlnrun.h"
#include "results.h"

#include "platform/files.h"
#include "store/listformat.h"
#include "support/process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace bench {

namespace {

// Runs of each program for one command. It is even, and so is its quarter used for print, so both
// programs go first equally often: in 20 of 40 rounds, and in 5 of 10.
constexpr int Rounds = 40;

// One command to time. The name labels its counter and, if it proves the slowest, its row in the
// table. The arguments come from a function because some commands need the ground prepared before
// every run, not once.
struct Call {
    std::string name;
    // The arguments, given a fresh copy of the one-listing list that the
    // call may change.
    std::function<std::vector<std::string>(const std::string& copy)> args;
};

// The shared libraries a program loads, as the dynamic loader lists them.
struct Libraries {
    int count = 0;
    bool qt = false;
};
// With LD_TRACE_LOADED_OBJECTS set, the dynamic loader prints the libraries and exits without
// running the program, so no arguments are needed. Each line of output counts as one library.
Libraries LibrariesOf(const std::string& program) {
    const testsupport::ProcessOutcome o =
        testsupport::RunProgram({program}, {"LD_TRACE_LOADED_OBJECTS=1"});
    std::istringstream in(o.out);
    Libraries l;
    for (std::string line; std::getline(in, line); ++l.count)
        l.qt = l.qt || line.find("libQt6") != std::string::npos;
    return l;
}

// The wall time of one run that must succeed. A command that fails early would look like a fast
// one, so any status but 0 throws, including the -1 of a program that could not start. The peak is
// left at its default, which makes the wait block; polling would add steps of 2 ms to times that
// are themselves short.
double Time(const std::string& program, const std::vector<std::string>& args) {
    const QlnRun run = RunQlnAt(program, args);
    if (run.status != 0)
        throw std::runtime_error(program + " " + args.at(0) + " failed");
    return run.seconds;
}

// Builds a list of one listing with qln itself, then times each command with both builds on equal
// copies of it. Every command's ratio becomes a counter, but only the command with the worst ratio
// gets a row in the table, so that row passing means they all did.
void BM_QlnStartUp(benchmark::State& st) {
    const std::string folder = Folder() + "startup/";
    std::filesystem::create_directories(folder);
    const std::string one = folder + "one.qln";
    const std::string csv = folder + "one.csv";
    platform::DeleteFile(one);
    RunQln({"new", one});
    RunQln({"add", one, "SMITH", "HOME", "555-1234", "", "1 HIGH STREET"});
    // The exported text of the same list serves as the input of the import command below.
    platform::CreateNewFile(csv, RunQln({"export", one}).out);
    const std::string copy = folder + "copy.qln";
    const std::string fresh = folder + "fresh.qln";

    const std::vector<Call> calls = {
        {"--version", [](const std::string&) { return std::vector<std::string>{"--version"}; }},
        {"help",
         [](const std::string&) {
             return std::vector<std::string>{"help", "search"};
         }},
        {"new",
         [&](const std::string&) {
             // Deleted before every run, so that new always creates its file and never meets the
             // one from the run before.
             platform::DeleteFile(fresh);
             return std::vector<std::string>{"new", fresh};
         }},
        {"add",
         [](const std::string& c) {
             return std::vector<std::string>{"add", c, "JONES"};
         }},
        {"delete",
         [](const std::string& c) {
             return std::vector<std::string>{"delete", c, "0"};
         }},
        {"export",
         [](const std::string& c) {
             return std::vector<std::string>{"export", c};
         }},
        {"import",
         [&](const std::string& c) {
             return std::vector<std::string>{"import", c, csv};
         }},
        {"search",
         [](const std::string& c) {
             return std::vector<std::string>{"search", c, "--name", "SMI"};
         }},
        {"reverse",
         [](const std::string& c) {
             return std::vector<std::string>{"reverse", c, "1234"};
         }},
        {"check",
         [](const std::string& c) {
             return std::vector<std::string>{"check", c};
         }},
    };
    // The list is read once and written out anew for each run. Without this, add and import would
    // work on a list grown by earlier runs, and delete would find its listing gone after the
    // first.
    const std::string pristine = platform::ReadWholeFile(one);
    const auto freshCopy = [&] {
        platform::DeleteFile(copy);
        platform::CreateNewFile(copy, pristine);
        return copy;
    };

    double worst = 0, worstQln = 0, worstFree = 0;
    std::string worstName;
    for (auto _ : st) {
        for (const Call& call : calls) {
            std::vector<double> qln, qtFree;
            for (int round = 0; round < Rounds; ++round) {
                // Each goes first in every other round.
                for (int k = 0; k < 2; ++k) {
                    const bool isQln = (round + k) % 2 == 0;
                    // Made before Time is called, so deleting and writing the copy stays out of
                    // the measured time.
                    const std::vector<std::string> args = call.args(freshCopy());
                    (isQln ? qln : qtFree)
                        .push_back(Time(isQln ? QLN_PATH : QLN_QTFREE_PATH, args));
                }
            }
            // The median keeps a few runs slowed by other work on the machine from deciding the
            // ratio.
            const double a = Median(qln), b = Median(qtFree);
            st.counters[call.name + "_ratio"] = a / b;
            // Starting from 0, the first command always takes the place; on a tie the earlier one
            // keeps it.
            if (a / b > worst) {
                worst = a / b;
                worstQln = a;
                worstFree = b;
                worstName = call.name;
            }
        }
    }
    // The row carries the two medians of that one command, not sums over all of them. With 12 ms
    // against 10 ms the ratio is 1.20 and passes; with 14 ms it is 1.40 and fails.
    Record("qln start-up, slowest (" + worstName + ") / Qt-free", "1 listing", worstQln, worstFree,
           1.3);
    // The library counts go only into a note under the table and have no part in whether the run
    // passes.
    const Libraries qln = LibrariesOf(QLN_PATH), qtFree = LibrariesOf(QLN_QTFREE_PATH);
    Note("qln start-up: qln loads " + std::to_string(qln.count) + " shared libraries" +
         (qln.qt ? ", Qt among them" : "") + ", the Qt-free build " + std::to_string(qtFree.count) +
         (qtFree.qt ? ", Qt among them" : ""));
#ifdef QLN_PRINTS
    // The part is looked for in the folder that holds qln.
    const std::string part = (std::filesystem::path(QLN_PATH).parent_path() / "qln-print").string();
    const std::string pdf = folder + "one.pdf";
    std::vector<double> through, direct;
    // A quarter of the rounds, 10, with the same change of order as above.
    for (int round = 0; round < Rounds / 4; ++round)
        for (int k = 0; k < 2; ++k) {
            const bool viaQln = (round + k) % 2 == 0;
            (viaQln ? through : direct)
                .push_back(Time(viaQln ? QLN_PATH : part, {"print", one, pdf}));
        }
    Record("qln print start-up / its part started alone", "1 listing", Median(through),
           Median(direct), 1.3);
#endif
    std::filesystem::remove_all(folder);
}

} // namespace

void RegisterQlnStartUp() {
    // One iteration is enough, since the function repeats the runs itself: ten commands, two
    // programs and 40 rounds already make 800 starts. Left to choose, the library could repeat all
    // of that.
    benchmark::RegisterBenchmark("QlnStartUp", BM_QlnStartUp)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

} // namespace bench
