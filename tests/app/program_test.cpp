// The built program started as separate processes, each from its own
// temporary application folder: one copy at a time, the end by UM_TERMINATE
// and the files it makes at start-up.
#include "app/programfolder.h"
#include "catalogue/cataloguefile.h"
#include "gui_support/endpointscope.h"
#include "platform/windows/windowlist.h"
#include "shared/constants.h"
#include "store/listformat.h"
#include "support/tempdir.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pw = platform::windows;
using testsupport::TempDir;

namespace {

const char* const Main = shared::MainWindowTitle;
const char* const Exe = "Quillon.exe";
const char* const DefaultPrefs =
    "AUTO-CONVERT\r\nYES\r\nESCAPEACTION\r\nCLOSE\r\nLOCAL DIAL\r\nNO\r\n";
constexpr int WaitMs = 20000;

// Polls until the condition holds or the wait is over.
bool WaitUntil(const std::function<bool()>& condition, int ms = WaitMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// An application folder holding a copy of the program (the program takes its
// folder from its own file, so a link to the build's copy would not do).
class AppFolder {
public:
    // In the temporary folder, or in a folder of that name (UTF-8) inside it.
    explicit AppFolder(const std::string& sub = "")
        : path_(dir_.File(sub.empty() ? "" : sub + "/")) {
        std::filesystem::create_directories(path_);
        std::filesystem::copy_file(QUILLON_EXE, File(Exe));
    }
    std::string File(const std::string& name) const { return path_ + name; }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A catalogue whose startup list is a blank list file in the folder.
    void WithBlankList() {
        testsupport::WriteBytes(File("home.qln"), store::BlankFileImage());
        testsupport::WriteBytes(File(shared::CatalogueFileName),
                                catalogue::EncodeCatalogue({{"Home", File("home.qln")}}));
    }

private:
    TempDir dir_;
    std::string path_;
};

// One run of the program on the offscreen platform; killed if still running
// when the test ends.
class Program {
public:
    // locale: LC_ALL of the program, "" for the test's own; workingDir: where
    // it is started from, its own folder when empty.
    explicit Program(const AppFolder& folder, const char* locale = "",
                     const std::string& workingDir = "", const QStringList& arguments = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (*locale)
            env.insert("LC_ALL", QString::fromLatin1(locale));
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(
            QString::fromUtf8((workingDir.empty() ? folder.File("") : workingDir).c_str()));
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QString::fromUtf8(folder.File(Exe).c_str()), arguments);
        started_ = process_.waitForStarted(WaitMs);
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(WaitMs);
        }
    }
    bool Started() const { return started_; }
    // The exit code once the program ended normally within the wait.
    std::optional<int> Ended(int ms = WaitMs) {
        if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(ms))
            return std::nullopt;
        if (process_.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return process_.exitCode();
    }
    bool Running() {
        process_.waitForFinished(0);
        return process_.state() == QProcess::Running;
    }
    // Ended, as Ended() says, while this thread's windows answer messages.
    std::optional<int> EndedAnswering(int ms = WaitMs) {
        WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                return !Running();
            },
            ms);
        return Ended(0);
    }

private:
    QProcess process_;
    bool started_ = false;
};

std::vector<pw::WindowInfo> Windows() {
    return pw::ListTopLevelWindows();
}

// The handle of a main window that is not one of those given, once one is
// listed; 0 when none comes within the wait.
pw::WindowHandle NewMainWindow(const std::set<pw::WindowHandle>& known = {}) {
    pw::WindowHandle found = 0;
    WaitUntil([&] {
        for (const pw::WindowInfo& w : Windows())
            if (w.title == Main && known.count(w.handle) == 0)
                found = w.handle;
        return found != 0;
    });
    return found;
}

std::vector<std::pair<pw::WindowHandle, std::string>>
Listed(const std::vector<pw::WindowInfo>& windows) {
    std::vector<std::pair<pw::WindowHandle, std::string>> out;
    for (const pw::WindowInfo& w : windows)
        out.emplace_back(w.handle, w.title);
    return out;
}

class ProgramTest : public ::testing::Test {
protected:
    testsupport::EndpointScope scope_;
};

} // namespace

TEST_F(ProgramTest, SecondStartBringsTheRunningCopyForwardAndEndsWithoutAWindow) {
    AppFolder first;
    first.WithBlankList();
    Program running(first);
    ASSERT_TRUE(running.Started());
    pw::WindowHandle window = NewMainWindow();
    ASSERT_NE(window, 0u);

    // The second copy starts from a folder without a catalogue: it would make
    // one if it got as far as its main window.
    AppFolder second;
    Program again(second);
    ASSERT_TRUE(again.Started());
    EXPECT_EQ(again.Ended(), std::optional<int>(0));
    EXPECT_EQ(second.Entries(), std::vector<std::string>{Exe});

    EXPECT_TRUE(running.Running());
    using Listing = std::vector<std::pair<pw::WindowHandle, std::string>>;
    EXPECT_EQ(Listed(Windows()), (Listing{{window, Main}}));
    // What the second copy was answered, asked once more.
    EXPECT_EQ(pw::SendWindowMessage(window, shared::UM_RESTORE, 0, 0),
              std::optional<int32_t>(shared::AcknowledgeValue));
    EXPECT_EQ(pw::SendWindowMessage(window, shared::UM_GETAPPHANDLE, 0, 0),
              std::optional<int32_t>(static_cast<int32_t>(window)));
    EXPECT_TRUE(pw::SetForegroundWindow(window));
}

TEST_F(ProgramTest, TerminateEndsTheProgramAndACopyStartedThenRunsOnItsOwn) {
    struct Case {
        const char* what;
        bool catalogue;
        bool startAnother;
        std::vector<std::string> files; // the folder after the end
    };
    const std::vector<Case> cases = {
        {"running",
         true,
         false,
         {shared::CatalogueFileName, Exe, shared::PreferencesFileName, "home.qln"}},
        // The request comes while "No lists to load!" waits for its OK, before
        // the message loop runs and before the preferences are read.
        {"at start-up", false, false, {shared::CatalogueFileName, Exe}},
        {"a copy starting at once", true, true, {}},
    };
    for (const Case& c : cases) {
        AppFolder app;
        if (c.catalogue)
            app.WithBlankList();
        auto running = std::make_unique<Program>(app);
        ASSERT_TRUE(running->Started()) << c.what;
        pw::WindowHandle window = NewMainWindow();
        ASSERT_NE(window, 0u) << c.what;
        if (c.catalogue) {
            ASSERT_TRUE(WaitUntil([&] {
                return testsupport::Exists(app.File(shared::PreferencesFileName));
            })) << c.what;
        }

        pw::SendWindowMessage(window, shared::UM_TERMINATE, 0, 0);
        std::unique_ptr<Program> another;
        if (c.startAnother)
            another = std::make_unique<Program>(app);
        EXPECT_EQ(running->Ended(), std::optional<int>(0)) << c.what;

        if (!another) {
            // The ended program took its endpoint with it.
            EXPECT_TRUE(std::filesystem::is_empty(scope_.Folder())) << c.what;
            EXPECT_TRUE(Windows().empty()) << c.what;
            std::vector<std::string> expected = c.files;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(app.Entries(), expected) << c.what;
            continue;
        }
        ASSERT_TRUE(another->Started()) << c.what;
        pw::WindowHandle own = NewMainWindow({window});
        ASSERT_NE(own, 0u) << c.what;
        EXPECT_TRUE(another->Running()) << c.what;
        using Listing = std::vector<std::pair<pw::WindowHandle, std::string>>;
        EXPECT_EQ(Listed(Windows()), (Listing{{own, Main}})) << c.what;
    }
}

TEST_F(ProgramTest, StartUpMakesTheMissingCatalogueAndTheDefaultPreferences) {
    struct Case {
        const char* what;
        bool catalogue;
        std::vector<std::string> files; // the folder once the files are made
    };
    const std::vector<Case> cases = {
        // "No lists to load!" then waits for its OK, before the preferences.
        {"no catalogue", false, {shared::CatalogueFileName, Exe}},
        {"a catalogue with a blank list",
         true,
         {shared::CatalogueFileName, Exe, shared::PreferencesFileName, "home.qln"}},
    };
    for (const Case& c : cases) {
        AppFolder app;
        if (c.catalogue)
            app.WithBlankList();
        std::string catalogueBefore =
            c.catalogue ? testsupport::ReadBytes(app.File(shared::CatalogueFileName)) : "";
        Program program(app);
        ASSERT_TRUE(program.Started()) << c.what;
        ASSERT_NE(NewMainWindow(), 0u) << c.what;
        EXPECT_TRUE(WaitUntil([&] {
            return std::all_of(c.files.begin(), c.files.end(), [&](const std::string& f) {
                return testsupport::Exists(app.File(f));
            });
        })) << c.what;
        std::vector<std::string> expected = c.files;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(app.Entries(), expected) << c.what;
        EXPECT_EQ(testsupport::ReadBytes(app.File(shared::CatalogueFileName)), catalogueBefore)
            << c.what;
        if (c.catalogue) {
            EXPECT_EQ(testsupport::ReadBytes(app.File(shared::PreferencesFileName)), DefaultPrefs)
                << c.what;
            EXPECT_EQ(testsupport::ReadBytes(app.File("home.qln")), store::BlankFileImage())
                << c.what;
        }
        EXPECT_TRUE(program.Running()) << c.what;
    }
}

// Started from a folder named in another script, the program keeps its files
// there when the locale's code page holds the name, and otherwise says so
// and makes no file under an altered name.
TEST_F(ProgramTest, AFolderNamedInAnotherScriptIsTheProgramsFolderWhenTheCodePageHoldsIt) {
    const std::string folder = "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0"; // "Папка"
    {
        AppFolder app(folder);
        Program program(app, "ru_RU.UTF-8");
        ASSERT_TRUE(program.Started());
        ASSERT_NE(NewMainWindow(), 0u);
        EXPECT_TRUE(
            WaitUntil([&] { return testsupport::Exists(app.File(shared::CatalogueFileName)); }));
        EXPECT_EQ(app.Entries(), (std::vector<std::string>{shared::CatalogueFileName, Exe}));
    }
    {
        // Started from elsewhere, it writes nothing there either.
        AppFolder app(folder);
        TempDir elsewhere;
        Program program(app, "C", elsewhere.Path());
        ASSERT_TRUE(program.Started());
        ASSERT_NE(NewMainWindow(), 0u);
        QThread::msleep(500);
        EXPECT_EQ(app.Entries(), std::vector<std::string>{Exe});
        EXPECT_EQ(elsewhere.Entries(), std::vector<std::string>{});
        EXPECT_TRUE(program.Running());
    }
}

// The refusal names the folder as it is, in its own letters.
TEST(ProgramFolder, TheRefusalNamesTheFolderAsItIs) {
    const std::string folder = "/home/\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0"; // "Папка"
    const std::string text = ProgramFolderRefused(folder);
    EXPECT_EQ(text.rfind("The program's folder \"" + folder + "\" holds a character that ", 0), 0u)
        << text;
    EXPECT_EQ(text.find('?'), std::string::npos) << text;
}

// "quillon FILE", as a file manager starts it, hands the file to the running
// copy (here a window of this test that stands for it) and ends without
// writing anything; a relative path is made absolute first, since the
// running copy works in another folder. More than one argument is refused.
TEST_F(ProgramTest, AListFileGivenGoesToTheRunningCopy) {
    std::vector<std::string> received;
    pw::WindowEndpoint* self = nullptr;
    pw::WindowEndpoint running([] { return QString::fromUtf8(Main); },
                               [&](uint32_t msg, int64_t, int64_t) -> int32_t {
                                   received.push_back(std::to_string(msg));
                                   if (msg == shared::UM_GETAPPHANDLE)
                                       return static_cast<int32_t>(self->Handle());
                                   return msg == shared::UM_RESTORE ? shared::AcknowledgeValue : 0;
                               });
    self = &running;
    running.SetDataHandler([&](uint32_t msg, int64_t, const std::string& data) -> int32_t {
        received.push_back(std::to_string(msg) + " " + data);
        return shared::AcknowledgeValue;
    });
    ASSERT_TRUE(running.IsListening());

    AppFolder app;
    TempDir lists;
    testsupport::WriteBytes(lists.File("away.qln"), store::BlankFileImage());
    Program opening(app, "C", lists.Path(), {"away.qln"});
    ASSERT_TRUE(opening.Started());
    EXPECT_EQ(opening.EndedAnswering(), std::optional<int>(0));
    EXPECT_EQ(received, (std::vector<std::string>{std::to_string(shared::UM_RESTORE),
                                                  std::to_string(shared::UM_OPENLIST) + " " +
                                                      lists.File("away.qln"),
                                                  std::to_string(shared::UM_GETAPPHANDLE)}));
    EXPECT_EQ(app.Entries(), std::vector<std::string>{Exe});

    received.clear();
    Program twice(app, "C", lists.Path(), {"away.qln", "away.qln"});
    ASSERT_TRUE(twice.Started());
    EXPECT_EQ(twice.EndedAnswering(), std::optional<int>(2));
    EXPECT_EQ(received, std::vector<std::string>{});
    EXPECT_EQ(app.Entries(), std::vector<std::string>{Exe});
}
