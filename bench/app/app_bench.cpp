// quillon_app_bench: the main window on generated lists, on the offscreen
// platform. The start-up sequence up to the first card and the browsing keys
// on the large list are each measured against the same on the small list, in
// the same run; the peak memory of the program with the large list open and
// browsed end to end against the same with a blank list, each in a process
// of its own. QUILLON_BENCH_SIZES="small,medium,large" (only small and large
// are used) and QUILLON_BENCH_DIR change the run.
#include "benchlists.h"
#include "peakmemory.h"
#include "results.h"

#include "app/phonebookwindow.h"
#include "app/program.h"
#include "catalogue/cataloguefile.h"
#include "platform/desktop/realdesktop.h"
#include "platform/filehooks.h"
#include "platform/files.h"
#include "store/listformat.h"
#include "support/process.h"
#include "ui/toolkit.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

namespace {

const char* const MemoryChildFlag = "--memory-child";

// An application folder whose catalogue names the one list.
std::string AppFolderFor(const std::string& label, const std::string& list) {
    std::string dir = Folder() + "app-" + label + "/";
    std::filesystem::create_directories(dir);
    catalogue::WriteCatalogue(catalogue::CataloguePath(dir), {{"Bench " + label, list}});
    return dir;
}

std::string BlankList() {
    std::string path = Folder() + "blank.qln";
    if (!platform::FileExists(path))
        platform::CreateNewFile(path, store::BlankFileImage());
    return path;
}

// The desktop of the benchmark: a message box would wait for its OK, so the
// texts go to the error output.
class BenchDesktop : public platform::RealDesktop {
public:
    void ShowMessage(const std::string& text) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
};

BenchDesktop& Desktop() {
    static BenchDesktop desktop;
    return desktop;
}

// A main window made as the program makes it; its creation runs the start-up
// sequence once, and the callers run it again (as the close of Manage Lists
// does) to measure it.
std::unique_ptr<PhoneBookWindow> NewMainWindow(const std::string& appDir) {
    return CreateProgramWindows(Desktop(), appDir);
}

// The name edit of the window, found by its name.
QLineEdit* NameEdit(PhoneBookWindow& form) {
    return form.findChild<QLineEdit*>(QStringLiteral("ResidentName"));
}

// Typing one letter into the empty name edit runs the lookup; the edit is
// emptied again without one.
void TypeLetter(PhoneBookWindow& form, char letter) {
    NameEdit(form)->setText(QString(QLatin1Char(letter)));
    form.SetResidentNameQuietly(QString());
}

// ---- start-up and keys: the large list against the small one ----

enum class Step { StartUp, PageDown, TypedLetter, TypedPrefix, End };

const char* StepName(Step step) {
    switch (step) {
    case Step::StartUp:
        return "start-up to the first card / same at small";
    case Step::PageDown:
        return "Page Down / same at small";
    case Step::TypedLetter:
        return "typed letter / same at small";
    case Step::TypedPrefix:
        return "typed prefix deep in its run / same at small";
    case Step::End:
        return "End key / same at small";
    }
    return "";
}

// One timed step on an open main window (a fresh one for the start-up).
double TimeStep(Step step, const std::string& appDir, std::unique_ptr<PhoneBookWindow>& open,
                int i) {
    switch (step) {
    case Step::StartUp: {
        auto form = NewMainWindow(appDir);
        double t = Seconds([&] { form->FormCreate(); });
        form.reset();
        return t;
    }
    case Step::PageDown: {
        // Page through a stretch, then start again at the top (not timed).
        if (i % 200 == 0)
            open->ResidentNameKeyDown(Qt::Key_Home, {});
        return Seconds([&] { open->ResidentNameKeyDown(Qt::Key_PageDown, {}); });
    }
    case Step::TypedLetter: {
        open->ResidentNameKeyDown(Qt::Key_Home, {});
        char letter = static_cast<char>('A' + (i * 7) % 26);
        QLineEdit* edit = NameEdit(*open);
        double t = Seconds([&] { edit->setText(QString(QLatin1Char(letter))); });
        open->SetResidentNameQuietly(QString());
        return t;
    }
    case Step::TypedPrefix: {
        // The stem of a name nine tenths into the run of its letter, typed
        // into the empty edit at once; of the first 16 letters, which begin
        // runs on lists of every size.
        open->ResidentNameKeyDown(Qt::Key_Home, {});
        const char letter = static_cast<char>('A' + (i * 7) % 16);
        session::ListSession& s = open->Session();
        const int32_t first = s.Store.Index.first[static_cast<unsigned char>(letter)];
        const int32_t last = s.Store.Index.last[static_cast<unsigned char>(letter)];
        const std::string prefix =
            s.Store.ReadListingName(first + (last - first) * 9 / 10).substr(0, 5);
        QLineEdit* edit = NameEdit(*open);
        const QString text = QString::fromLatin1(prefix.data(), static_cast<int>(prefix.size()));
        double t = Seconds([&] { edit->setText(text); });
        open->SetResidentNameQuietly(QString());
        return t;
    }
    case Step::End: {
        open->ResidentNameKeyDown(Qt::Key_Home, {});
        return Seconds([&] { open->ResidentNameKeyDown(Qt::Key_End, {}); });
    }
    }
    return 0;
}

void BM_Step(benchmark::State& st, Step step, int iterationsEach) {
    const Sizes& z = RunSizes();
    std::string smallDir = AppFolderFor(SizeText(z.small), PristineList(z.small));
    std::string largeDir = AppFolderFor(SizeText(z.large), PristineList(z.large));
    std::unique_ptr<PhoneBookWindow> smallForm, largeForm;
    if (step != Step::StartUp) {
        smallForm = NewMainWindow(smallDir);
        smallForm->FormCreate();
        largeForm = NewMainWindow(largeDir);
        largeForm->FormCreate();
    }
    std::vector<double> small, large;
    for (auto _ : st) {
        // The two sizes alternate, so that neither always runs on a warmer cache.
        for (int i = 0; i < iterationsEach; ++i) {
            bool largeFirst = i % 2 == 0;
            for (int k = 0; k < 2; ++k) {
                bool isLarge = (k == 0) == largeFirst;
                double t = TimeStep(step, isLarge ? largeDir : smallDir,
                                    isLarge ? largeForm : smallForm, i);
                (isLarge ? large : small).push_back(t);
            }
        }
        st.SetIterationTime(Median(large));
    }
    double cost = Median(large), bound = Median(small);
    st.counters["small_us"] = bound * 1e6;
    st.counters["ratio"] = bound > 0 ? cost / bound : 0;
    Record(StepName(step), SizeText(z.large) + " vs " + SizeText(z.small), cost, bound, 1.5);
}

// ---- peak memory, in a process of its own ----

// The child: the start-up sequence on the folder's list, then the list
// browsed end to end; prints the peak resident memory in KiB since just
// before the main window was made.
int MemoryChild(const std::string& appDir) {
    ResetPeakMemory();
    {
        auto form = NewMainWindow(appDir);
        form->FormCreate();
        form->ResidentNameKeyDown(Qt::Key_Home, {});
        form->ResidentNameKeyDown(Qt::Key_End, {});
        form->ResidentNameKeyDown(Qt::Key_Home, {});
        for (int i = 0; i < 2000; ++i)
            form->ResidentNameKeyDown(Qt::Key_PageDown, {});
        for (char c = 'A'; c <= 'Z'; ++c)
            TypeLetter(*form, c);
        form->ResidentNameKeyDown(Qt::Key_End, {});
        for (int i = 0; i < 200; ++i)
            form->ResidentNameKeyDown(Qt::Key_PageUp, {});
        QCoreApplication::processEvents();
        std::printf("%ld\n", PeakMemoryKiB());
    }
    return 0;
}

// Runs this program as a memory child on the folder and reads its answer.
double PeakMiB(const std::string& appDir) {
    const testsupport::ProcessOutcome child =
        testsupport::RunProgram({"/proc/self/exe", MemoryChildFlag, appDir});
    const long kib = std::strtol(child.out.c_str(), nullptr, 10);
    if (child.status != 0 || kib <= 0)
        throw std::runtime_error("the measuring child failed");
    return static_cast<double>(kib) / 1024.0;
}

void BM_PeakMemory(benchmark::State& st) {
    const Sizes& z = RunSizes();
    std::string blankDir = AppFolderFor("blank", BlankList());
    std::string largeDir = AppFolderFor(SizeText(z.large), PristineList(z.large));
    double blank = 0, large = 0;
    for (auto _ : st) {
        blank = PeakMiB(blankDir);
        large = PeakMiB(largeDir);
    }
    st.counters["blank_MiB"] = blank;
    st.counters["large_MiB"] = large;
    Record("peak memory, list browsed / blank list", SizeText(z.large) + " listings", large, blank,
           8.0, Kind::ExtraMiB);
}

void RegisterAll() {
    const std::pair<const char*, Step> steps[] = {{"StartUp", Step::StartUp},
                                                  {"PageDown", Step::PageDown},
                                                  {"TypedLetter", Step::TypedLetter},
                                                  {"TypedPrefix", Step::TypedPrefix},
                                                  {"End", Step::End}};
    for (const auto& [label, step] : steps)
        benchmark::RegisterBenchmark(label, BM_Step, step, step == Step::StartUp ? 15 : 400)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PeakMemory", BM_PeakMemory)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

} // namespace bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bool child = argc == 3 && std::string(argv[1]) == bench::MemoryChildFlag;
    if (!child) {
        // The main windows register where no running copy of the program
        // looks; the children inherit the folder.
        qputenv(platform::filehooks::EndpointFolderVariable, (bench::Folder() + "windows").c_str());
    }
    QApplication app(argc, argv);
    if (child)
        return bench::MemoryChild(argv[2]);

    return bench::RunAndReport(argc, argv, "quillon_app_bench", bench::RegisterAll);
}
