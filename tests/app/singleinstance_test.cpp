// The single-instance scan against windows of other processes (stand-in
// windows started as programs), and the main window's answers to the
// messages other programs send it.
#include "app/mainwindowmessages.h"
#include "app/singleinstance.h"
#include "gui_support/endpointscope.h"
#include "platform/desktop/realdesktop.h"
#include "platform/windows/windowlist.h"
#include "shared/constants.h"
#include "support/wait.h"

#include <QLocalSocket>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace pw = platform::windows;
using testsupport::WaitUntil;

namespace {

// Both the fake windows and the real QWidget take this title, so the scan meets the same text in
// either kind of test.
const char* const Main = shared::MainWindowTitle;
const std::string Ack = std::to_string(shared::AcknowledgeValue);
// A log holds message names in the order they came. A window that the scan settles on shows all
// three of these, while one that gives the wrong answer to "restore", or none, stops at Passed.
const std::vector<std::string> Found = {"restore", "getapphandle", "foreground"};
const std::vector<std::string> Passed = {"restore"};
const std::vector<std::string> Untouched = {};

// Another program's window: a quillon_fakewindow process.
class FakeWindow {
public:
    // Returns once the program has printed its first line or has failed to, so a window built
    // after this one also starts after it. A failed start does not throw; it leaves Ready() false,
    // which the tests assert before they go on. The body has to use log_, because log has been
    // moved from.
    FakeWindow(const std::string& title, const std::string& restore, std::string log,
               const QStringList& more = {})
        : log_(std::move(log)) {
        process_.start(QUILLON_FAKEWINDOW, QStringList{"--title", QString::fromStdString(title),
                                                       "--restore", QString::fromStdString(restore),
                                                       "--log", QString::fromStdString(log_)} +
                                               more);
        // Output can arrive in pieces, so one successful wait does not promise a whole line. The
        // loop ends when a line is complete, or when a wait fails because the program ended or
        // stayed silent for ten seconds. In the failing cases the text read below lacks "ready "
        // and ready_ becomes false.
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        ready_ = process_.readLine().startsWith("ready ");
    }
    // Waiting after the kill makes sure the process is gone before its QProcess is destroyed.
    // After an earlier Kill() both calls find nothing running and do no harm.
    ~FakeWindow() {
        process_.kill();
        process_.waitForFinished();
    }
    bool Ready() const { return ready_; }
    void Kill() {
        process_.kill();
        process_.waitForFinished();
    }
    // Reads the log afresh at each call. A log that does not exist gives an empty list, so a
    // window that was sent nothing compares equal to Untouched whether or not its program created
    // the file.
    std::vector<std::string> Received() const {
        std::vector<std::string> lines;
        std::istringstream in(testsupport::Exists(log_) ? testsupport::ReadBytes(log_) : "");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    QProcess process_;
    std::string log_;
    bool ready_ = false;
};

// A directory iterator promises no order, so the names are sorted to make two snapshots comparable
// and to let a test pick a socket by its index.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Connections that send nothing, as a careless or hostile program holds them.
std::vector<std::unique_ptr<QLocalSocket>> IdleConnections(const std::string& path, int n) {
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < n; ++i) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(QString::fromStdString(path));
        socket->waitForConnected(1000);
        idle.push_back(std::move(socket));
    }
    return idle;
}

struct Fake {
    std::string title;
    std::string restore; // the answer to UM_RESTORE, or "hang"
    std::vector<std::string> received;
};

// The scan runs on the real desktop: the windows are real endpoints.
platform::Desktop& TheDesktop() {
    static platform::RealDesktop desktop;
    return desktop;
}

} // namespace

// The constructor of FakeWindow waits for its program, so the order in the table is the order of
// creation. With the answers "0", "1", Ack, Ack the scan passes two windows, stops at the third
// and leaves the fourth unasked. The "1" shows that a nonzero answer is not enough.
TEST(FindRunningCopy, AsksWindowsOfTheMainTitleInOrderUntilOneAcknowledges) {
    struct Case {
        const char* what;
        std::vector<Fake> fakes;
        bool found;
    };
    const std::vector<Case> cases = {
        {"no window at all", {}, false},
        {"a running copy", {{Main, Ack, Found}}, true},
        {"title with blanks and control bytes around it",
         {{std::string(" \t") + Main + " \r\n", Ack, Found}},
         true},
        {"other titles are not asked",
         {{"ViradEved Quillon Vivazid Averera", Ack, Untouched},
          {"viradeved quillon", Ack, Untouched},
          {"ViradEved  Quillon", Ack, Untouched}},
         false},
        {"a window that does not acknowledge", {{Main, "0", Passed}}, false},
        {"copies that do not acknowledge are passed over",
         {{Main, "0", Passed}, {Main, "1", Passed}, {Main, Ack, Found}, {Main, Ack, Untouched}},
         true},
        {"a hung copy is passed over", {{Main, "hang", Passed}, {Main, Ack, Found}}, true},
    };
    for (const Case& c : cases) {
        // A new scope for each case keeps windows of the previous case out of the scan. It is
        // declared before the fakes, so their processes are ended before the scope goes.
        testsupport::EndpointScope scope;
        std::vector<std::unique_ptr<FakeWindow>> fakes;
        for (std::size_t i = 0; i < c.fakes.size(); ++i) {
            fakes.push_back(std::make_unique<FakeWindow>(c.fakes[i].title, c.fakes[i].restore,
                                                         scope.Dir().File(std::to_string(i))));
            ASSERT_TRUE(fakes.back()->Ready()) << c.what;
        }
        EXPECT_EQ(FindRunningCopy(TheDesktop()), c.found) << c.what;
        for (std::size_t i = 0; i < c.fakes.size(); ++i)
            EXPECT_EQ(fakes[i]->Received(), c.fakes[i].received) << c.what << ", window " << i;
    }
}

// Both windows would acknowledge, so the scan can fail here just because one has ended and the
// other has a different title. The ended program was started first and its socket sorts first,
// which is why sockets[1] below belongs to "Other".
TEST(FindRunningCopy, WindowOfAnEndedProgramIsLeftOutAndItsSocketRemoved) {
    testsupport::EndpointScope scope;
    FakeWindow ended(Main, Ack, scope.Dir().File("ended"));
    FakeWindow other("Other", Ack, scope.Dir().File("other"));
    ASSERT_TRUE(ended.Ready());
    ASSERT_TRUE(other.Ready());
    std::vector<std::string> sockets = Entries(scope.Folder());
    ASSERT_EQ(sockets.size(), 2u);
    ended.Kill();
    ASSERT_EQ(Entries(scope.Folder()), sockets); // a killed program leaves its socket behind

    EXPECT_FALSE(FindRunningCopy(TheDesktop()));
    EXPECT_EQ(Entries(scope.Folder()), std::vector<std::string>{sockets[1]});
    std::vector<pw::WindowInfo> windows = pw::ListTopLevelWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].title, "Other");
    EXPECT_EQ(ended.Received(), Untouched);
}

// The program has 60 descriptors to spare and meets 300 connections. They are held in idle until
// the end of the test, so the scan has to get its answers while they are still open.
TEST(FindRunningCopy, IdleConnectionsBeyondTheProgramsDescriptorsNeverHideTheRunningCopy) {
    testsupport::EndpointScope scope;
    // Room for the connections an endpoint holds at once, not for these.
    FakeWindow running(Main, Ack, scope.Dir().File("log"), {"--spare-files", "60"});
    ASSERT_TRUE(running.Ready());
    std::string socket = scope.Folder() + Entries(scope.Folder()).at(0);
    auto idle = IdleConnections(socket, 300);

    EXPECT_TRUE(FindRunningCopy(TheDesktop()));
    EXPECT_EQ(running.Received(), Found);
}

// Here 40 connections meet 4 spare descriptors and are then dropped. The program needs time to
// notice that, so the scan is repeated for up to 15 seconds. The unchanged folder at the end shows
// that no failed attempt took the living copy for an ended one and removed its socket.
TEST(FindRunningCopy, ARunningCopyOutOfDescriptorsIsFoundAgainOnceItHasSome) {
    testsupport::EndpointScope scope;
    FakeWindow running(Main, Ack, scope.Dir().File("log"), {"--spare-files", "4"});
    ASSERT_TRUE(running.Ready());
    std::vector<std::string> sockets = Entries(scope.Folder());
    auto idle = IdleConnections(scope.Folder() + sockets.at(0), 40);
    idle.clear();

    EXPECT_TRUE(WaitUntil([] { return FindRunningCopy(TheDesktop()); }, 15000));
    EXPECT_EQ(Entries(scope.Folder()), sockets);
}

// The program inherits display ":7" when it starts and keeps it, while SetDisplays changes just
// this process. The matching case comes last: a single Found in the log then also proves that the
// three earlier scans did not reach the window.
TEST(FindRunningCopy, ACopyOnAnotherDisplayOfTheSameUserIsNotFound) {
    testsupport::SessionScope session(std::nullopt, ":7");
    FakeWindow running(Main, Ack, session.Runtime().File("log"));
    ASSERT_TRUE(running.Ready());
    struct Case {
        const char* what;
        std::optional<std::string> wayland, x;
        bool found;
    };
    const std::vector<Case> cases = {
        {"another X display", std::nullopt, ":8", false},
        {"a Wayland session", "wayland-7", std::nullopt, false},
        {"no display", std::nullopt, std::nullopt, false},
        {"the same display", std::nullopt, ":7", true},
    };
    for (const Case& c : cases) {
        session.SetDisplays(c.wayland, c.x);
        EXPECT_EQ(FindRunningCopy(TheDesktop()), c.found) << c.what;
    }
    EXPECT_EQ(running.Received(), Found);
}

TEST(MainWindowMessages, RestoreFromMinimisedAndComeToTheFront) {
    testsupport::EndpointScope scope;
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(Main));
    MainWindowMessages messages(&window);
    ASSERT_TRUE(messages.Endpoint().IsListening());
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());

    EXPECT_TRUE(FindRunningCopy(TheDesktop()));
    EXPECT_FALSE(window.isMinimized());
    // Handles are unsigned and answers are signed 32-bit values. The cast makes a handle with its
    // top bit set compare equal to the negative number that comes back.
    EXPECT_EQ(pw::SendWindowMessage(messages.Endpoint().Handle(), shared::UM_GETAPPHANDLE, 0, 0),
              static_cast<int32_t>(messages.Endpoint().Handle()));
}

TEST(MainWindowMessages, TerminateShowsItsCaptionSoNoCopyFindsTheWindowThenCloses) {
    testsupport::EndpointScope scope;
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(Main));
    MainWindowMessages messages(&window);
    window.show();

    // What a copy starting while the pending messages run would see.
    std::string titleMeanwhile;
    // The starting values are the opposite of what is expected: found is true, the title is empty
    // and the restore answer is missing. If the queued call did not run, the checks below would
    // fail instead of passing by accident.
    bool foundMeanwhile = true;
    std::optional<int32_t> restoreMeanwhile;
    // The call has to be queued before UM_TERMINATE is sent, so that it runs among the pending
    // messages during the termination. A direct call would run at once and see the old caption.
    QMetaObject::invokeMethod(
        &window,
        [&] {
            titleMeanwhile = pw::ListTopLevelWindows().at(0).title;
            foundMeanwhile = FindRunningCopy(TheDesktop());
            // A copy that listed the window before the caption changed.
            restoreMeanwhile =
                pw::SendWindowMessage(messages.Endpoint().Handle(), shared::UM_RESTORE, 0, 0);
        },
        Qt::QueuedConnection);
    pw::SendWindowMessage(messages.Endpoint().Handle(), shared::UM_TERMINATE, 0, 0);

    EXPECT_EQ(titleMeanwhile, shared::TerminatingCaption);
    EXPECT_FALSE(foundMeanwhile);
    // The expected answer is 0, not a missing one: the closing window still replies to a late copy
    // but does not acknowledge, so that copy passes it over.
    EXPECT_EQ(restoreMeanwhile, std::optional<int32_t>(0));
    EXPECT_EQ(window.windowTitle().toStdString(), shared::TerminatingCaption);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(FindRunningCopy(TheDesktop()));
}
