// The window list, messages and titles between endpoints of one process,
// the endpoint folder's checks, and what an endpoint does with bad requests.
#include "gui_support/endpointscope.h"
#include "platform/windows/endpointfolder.h"
#include "platform/windows/endpointname.h"
#include "platform/windows/windowlist.h"
#include "platform/windows/windowprotocol.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace pw = platform::windows;
namespace fs = std::filesystem;

namespace {

// The parameters are kept at 64 bits, so comparing whole records also shows a value that was cut
// or lost its sign on the way.
struct Received {
    uint32_t msg;
    int64_t wparam;
    int64_t lparam;
    bool operator==(const Received& o) const {
        return msg == o.msg && wparam == o.wparam && lparam == o.lparam;
    }
};

// A window whose title the test sets and whose handler records every message.
struct TestWindow {
    // The endpoint gets a function that reads title when asked, so a test renames the window by
    // assigning the member. The handlers hold this, so a TestWindow must stay where it was built;
    // a test that has to end one early keeps it in a unique_ptr.
    explicit TestWindow(QString t, int32_t answer = 0)
        : title(std::move(t)), endpoint([this] { return title; },
                                        [this, answer](uint32_t msg, int64_t w, int64_t l) {
                                            received.push_back({msg, w, l});
                                            return answer;
                                        }) {
        // Messages with bytes are recorded apart from plain ones, so a test can tell which handler
        // ran. Message 7 with the bytes "ab" is stored as "7:ab", and with no bytes as "7:".
        endpoint.SetDataHandler([this, answer](uint32_t msg, int64_t, const std::string& bytes) {
            data.push_back(std::to_string(msg) + ":" + bytes);
            return answer;
        });
    }
    QString title;
    std::vector<Received> received;
    std::vector<std::string> data; // "msg:bytes" of each message that carried bytes
    // Declared last, so the members its functions use are built before it and destroyed after it.
    pw::WindowEndpoint endpoint;
};

// The bytes sent to the endpoint over a connection of their own, and what it
// answered before it closed the connection ("<no close>" when it did not).
std::string Exchanged(const pw::WindowEndpoint& endpoint, const std::string& request) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(endpoint.SocketPath()));
    if (!socket.waitForConnected(2000))
        return "<no connection>";
    // The spy is set up before the write so that an early close is not missed.
    QSignalSpy closed(&socket, &QLocalSocket::disconnected);
    socket.write(request.data(), static_cast<qint64>(request.size()));
    // The wait runs the event loop, which lets the endpoint in this same thread read and answer.
    // Five seconds must be longer than the endpoint's own deadline for a request, or the cases
    // that send too little would end as "<no close>".
    if (!closed.wait(5000))
        return "<no close>";
    // Bytes that arrived before the close stay in the socket's buffer and can still be read after
    // it.
    return socket.readAll().toStdString();
}

// Turns the list into pairs, which EXPECT_EQ can compare and print, and keeps the order in which
// the windows were listed.
std::vector<std::pair<pw::WindowHandle, std::string>> Listed() {
    std::vector<std::pair<pw::WindowHandle, std::string>> out;
    for (const pw::WindowInfo& w : pw::ListTopLevelWindows())
        out.emplace_back(w.handle, w.title);
    return out;
}

} // namespace

TEST(WindowList, ListsWindowsInCreationOrderWithTheirTitlesAtThatMoment) {
    testsupport::EndpointScope scope;
    auto first = std::make_unique<TestWindow>("First");
    TestWindow second("Second");
    ASSERT_TRUE(first->endpoint.IsListening()) << first->endpoint.ErrorString().toStdString();
    ASSERT_TRUE(second.endpoint.IsListening());
    pw::WindowHandle h1 = first->endpoint.Handle();
    pw::WindowHandle h2 = second.endpoint.Handle();
    EXPECT_NE(h1, h2);

    using List = std::vector<std::pair<pw::WindowHandle, std::string>>;
    // The extra parentheses are needed because the preprocessor would otherwise take the commas
    // inside the braces as separators of macro arguments.
    EXPECT_EQ(Listed(), (List{{h1, "First"}, {h2, "Second"}}));

    // Nothing tells the endpoint about the new title. The next list shows it because titles are
    // asked for while listing, and the window keeps its handle and its place.
    first->title = "Renamed";
    EXPECT_EQ(Listed(), (List{{h1, "Renamed"}, {h2, "Second"}}));

    std::string firstSocket = first->endpoint.SocketPath();
    // Destroying the endpoint removes its socket at once, without waiting for a later scan to
    // clear it away. The folder itself stays, open to its owner alone, as the last two checks
    // show.
    first.reset();
    EXPECT_FALSE(fs::exists(firstSocket));
    EXPECT_EQ(Listed(), (List{{h2, "Second"}}));
    EXPECT_EQ(scope.Dir().Entries(), std::vector<std::string>{"windows"});
    EXPECT_EQ(fs::status(scope.Folder()).permissions() & fs::perms::all, fs::perms::owner_all);
}

// The 255 places include one for the terminator, so 254 characters remain. In the case with 253
// times 'd', two blanks and 'e', the cut leaves one blank at the end and trimming then leaves 253.
// Characters become single bytes as in Windows-1252: é is E9, the euro sign is 80, and one that
// has no place there becomes '?'.
TEST(WindowList, TitlesAreReadInto255CharactersThenTrimmed) {
    struct Case {
        QString title;
        std::string listed;
    };
    const std::vector<Case> cases = {
        {"  Plain  ", "Plain"},
        {"\t\r\nInner  spaces kept\x01\x1f", "Inner  spaces kept"},
        {"", ""},
        {QString(300, 'a'), std::string(254, 'a')},
        {QString(254, 'b') + "c", std::string(254, 'b')},
        // The cut comes first, so the blank at 254 is trimmed off after it.
        {QString(253, 'd') + "  e", std::string(253, 'd')},
        {QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac"), "Caf\xe9 \x80"},
        {QString::fromUtf8("\xe4\xb8\xad!"), "?!"},
    };
    for (const Case& c : cases) {
        testsupport::EndpointScope scope;
        TestWindow window(c.title);
        std::vector<pw::WindowInfo> listed = pw::ListTopLevelWindows();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].title, c.listed) << c.title.toStdString();
    }
}

// The values are chosen to show loss on the way: 0x123456789 does not fit in 32 bits, and -1 and
// -7 would change if a sign were dropped.
TEST(WindowList, MessagesReachTheHandlerAndBringItsAnswer) {
    testsupport::EndpointScope scope;
    TestWindow positive("P", 0x51C0FFEE);
    TestWindow negative("N", -7);
    auto toPositive = pw::SendWindowMessage(positive.endpoint.Handle(), 0x0401, 0, 0);
    auto toNegative =
        pw::SendWindowMessage(negative.endpoint.Handle(), 0x0403, -1, INT64_C(0x123456789));
    EXPECT_EQ(toPositive, 0x51C0FFEE);
    EXPECT_EQ(toNegative, -7);
    EXPECT_EQ(positive.received, (std::vector<Received>{{0x0401, 0, 0}}));
    EXPECT_EQ(negative.received, (std::vector<Received>{{0x0403, -1, INT64_C(0x123456789)}}));

    // No such window: no answer, and no handler runs.
    for (pw::WindowHandle none : {0u, positive.endpoint.Handle() ^ 1u, 0x80000000u})
        EXPECT_EQ(pw::SendWindowMessage(none, 0x0401, 0, 0), std::nullopt) << none;
    EXPECT_EQ(positive.received.size(), 1u);

    // A foreground request comes out as a signal of the endpoint. The count is read straight after
    // the call, so the spy has to exist before it and the signal must have been raised by the time
    // the call returns.
    QSignalSpy raised(&negative.endpoint, &pw::WindowEndpoint::ForegroundRequested);
    EXPECT_TRUE(pw::SetForegroundWindow(negative.endpoint.Handle()));
    EXPECT_EQ(raised.count(), 1);
    // Handle 0 is what an endpoint that is not listening reports, so it has to count as no window.
    EXPECT_FALSE(pw::SetForegroundWindow(0));
}

// The folder must be a real directory with all rights for its owner and none for anyone else. One
// search bit for others (0701) is enough to refuse it, and so is a missing search bit for the
// owner (0600).
TEST(WindowList, EndpointFolderOpenToOthersOrNotAFolderIsRefused) {
    struct Case {
        const char* what;
        std::function<void(const std::string& folder)> make;
    };
    auto dirWith = [](fs::perms p) {
        return [p](const std::string& folder) {
            fs::create_directory(folder);
            // The mode is set in a second step because the one given at creation is narrowed by
            // the umask, which would make the cases depend on the environment.
            fs::permissions(folder, p);
        };
    };
    using P = fs::perms;
    const std::vector<Case> cases = {
        {"0755",
         dirWith(P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec)},
        {"0750", dirWith(P::owner_all | P::group_read | P::group_exec)},
        {"0701", dirWith(P::owner_all | P::others_exec)},
        {"0600", dirWith(P::owner_read | P::owner_write)},
        {"link to a private folder",
         [](const std::string& folder) {
             // The folder name ends in a slash, which has to be dropped before anything is
             // appended or linked: "windows/" gives "windows-target". The target is fully private,
             // so the refusal can only come from the link itself.
             std::string target = folder.substr(0, folder.size() - 1) + "-target";
             fs::create_directory(target);
             fs::permissions(target, P::owner_all);
             fs::create_directory_symlink(target, folder.substr(0, folder.size() - 1));
         }},
        {"regular file",
         [](const std::string& folder) {
             testsupport::WriteBytes(folder.substr(0, folder.size() - 1), "x");
         }},
    };
    for (const Case& c : cases) {
        testsupport::EndpointScope scope;
        // This must run before the first use of the endpoint folder. The scope has just named the
        // folder, and making a link fails when something of that name already exists.
        c.make(scope.Folder());
        std::string error;
        EXPECT_EQ(pw::EndpointFolder(&error), "") << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // A refused folder does not make the constructor throw. The window exists without an
        // endpoint, its handle is 0, and listing gives an empty result instead of an error.
        TestWindow window("Refused");
        EXPECT_FALSE(window.endpoint.IsListening()) << c.what;
        EXPECT_EQ(window.endpoint.Handle(), 0u) << c.what;
        EXPECT_TRUE(pw::ListTopLevelWindows().empty()) << c.what;
    }
}

TEST(WindowList, EndpointAnswersOnlyWellFormedRequests) {
    testsupport::EndpointScope scope;
    TestWindow window("Target", 42);
    ASSERT_TRUE(window.endpoint.IsListening());

    pw::protocol::Request message;
    message.message = 0x0401;
    const std::string good = pw::protocol::EncodeRequest(message);
    // Copies the good request and changes one byte, so each refusal has a single cause. Position 0
    // lies in the magic, 4 in the kind and 12 in the reserved word.
    auto with = [&good](std::size_t at, char byte) {
        std::string bad = good;
        bad[at] = byte;
        return bad;
    };
    struct Case {
        const char* what;
        std::string request;
        std::string answer; // empty: the endpoint closes without one
    };
    // Bytes after a complete request are ignored, while a request that lacks even its last byte is
    // not acted on. The last three cases each wait for the endpoint's deadline, so they take most
    // of the time of this test.
    const std::vector<Case> cases = {
        {"well formed", good, pw::protocol::EncodeValueAnswer(42)},
        {"well formed with trailing bytes", good + "junk", pw::protocol::EncodeValueAnswer(42)},
        {"foreign magic", with(0, 'X'), ""},
        {"unknown kind 0", with(4, 0), ""},
        {"unknown kind 5", with(4, 5), ""},
        {"reserved word not zero", with(12, 1), ""},
        {"text line", "GET /index.html HTTP/1.0\r\nHost: localhost\r\n\r\n", ""},
        // Closed once the deadline for the request has passed.
        {"nothing", "", ""},
        {"half a request", good.substr(0, good.size() / 2), ""},
        {"all but its last byte", good.substr(0, good.size() - 1), ""},
    };
    for (const Case& c : cases) {
        window.received.clear();
        EXPECT_EQ(Exchanged(window.endpoint, c.request), c.answer) << c.what;
        // An answer and a handler call go together: a refused request must not reach the window,
        // and an accepted one must reach it once. The record is cleared before each case for this
        // count.
        EXPECT_EQ(window.received.size(), c.answer.empty() ? 0u : 1u) << c.what;
        EXPECT_TRUE(window.data.empty()) << c.what;
    }
    // Still serving after all that.
    EXPECT_EQ(pw::SendWindowMessage(window.endpoint.Handle(), 1, 0, 0), 42);
}

// A message that carries bytes brings them whole to the data handler, which
// answers it; one longer than the bound, or whose bytes do not all come
// before the deadline, is closed unanswered.
TEST(WindowList, MessagesThatCarryBytesBringThemWhole) {
    testsupport::EndpointScope scope;
    TestWindow window("Target", 42);
    ASSERT_TRUE(window.endpoint.IsListening());
    // The lone byte E9 is not valid UTF-8, so the path would come out changed if the bytes were
    // converted as text on the way.
    const std::string path = "/home/user/Lists/Caf\xE9 & Friends.qln";
    const std::string longest(pw::protocol::MaxDataBytes, 'x');
    struct Case {
        const char* what;
        std::string request;
        std::string answer; // empty: the endpoint closes without one
        std::vector<std::string> data;
    };
    const std::string request = pw::protocol::EncodeRequest(pw::protocol::DataRequest(7, 0, path));
    std::string tooLong = pw::protocol::EncodeRequest(pw::protocol::DataRequest(7, 0, longest));
    // This raises the announced length alone. The bytes that follow are still exactly
    // MaxDataBytes, so the header says more than is sent.
    tooLong[24] = static_cast<char>(tooLong[24] + 1); // one byte more than the bound
    // An empty load is still a message with data: it reaches the data handler as "7:" and not the
    // plain one. The case cut short by one byte is closed after the deadline, and no part of its
    // text is handed over.
    const std::vector<Case> cases = {
        {"a path", request, pw::protocol::EncodeValueAnswer(42), {"7:" + path}},
        {"the most it may carry",
         pw::protocol::EncodeRequest(pw::protocol::DataRequest(7, 0, longest)),
         pw::protocol::EncodeValueAnswer(42),
         {"7:" + longest}},
        {"no bytes",
         pw::protocol::EncodeRequest(pw::protocol::DataRequest(7, 0, "")),
         pw::protocol::EncodeValueAnswer(42),
         {"7:"}},
        {"longer than the bound", tooLong, "", {}},
        {"its bytes cut short", request.substr(0, request.size() - 1), "", {}},
    };
    for (const Case& c : cases) {
        window.data.clear();
        EXPECT_EQ(Exchanged(window.endpoint, c.request), c.answer) << c.what;
        EXPECT_EQ(window.data, c.data) << c.what;
        EXPECT_TRUE(window.received.empty()) << c.what;
    }
    // The sending side: the same through SendWindowData, which refuses to
    // send more than the bound.
    window.data.clear();
    EXPECT_EQ(pw::SendWindowData(window.endpoint.Handle(), 9, 0, path), 42);
    // The oversized call gives no answer, and the record below still holds just the earlier
    // message, so nothing of it reached the window.
    EXPECT_EQ(pw::SendWindowData(window.endpoint.Handle(), 9, 0, longest + "x"), std::nullopt);
    EXPECT_EQ(window.data, std::vector<std::string>{"9:" + path});
}

TEST(WindowList, EndpointsThatNeverAnswerAreListedUntitledInTheirPlace) {
    testsupport::EndpointScope scope;
    TestWindow first("First");
    ASSERT_TRUE(first.endpoint.IsListening());
    // Sockets that take connections (the system queues them) but whose
    // program never reads a request: this thread is busy listing.
    std::vector<std::unique_ptr<QLocalServer>> silent;
    std::vector<std::pair<pw::WindowHandle, std::string>> expected = {
        {first.endpoint.Handle(), "First"}};
    // Ten handles, 0x100 to 0x109. Each file name carries a fresh creation mark, which places
    // these endpoints after "First" and before "Last" although no TestWindow stands behind them.
    for (pw::WindowHandle handle = 0x100; handle < 0x10A; ++handle) {
        silent.push_back(std::make_unique<QLocalServer>());
        std::string path = scope.Folder() + pw::EndpointFileName(pw::NextCreationMark(), handle);
        ASSERT_TRUE(silent.back()->listen(QString::fromStdString(path)));
        expected.emplace_back(handle, "");
    }
    // Created after the silent ones and so listed after them. It must still get its title, which
    // shows that ten unanswered requests do not use up the time for the windows that follow.
    TestWindow last("Last");
    expected.emplace_back(last.endpoint.Handle(), "Last");

    std::vector<std::pair<pw::WindowHandle, std::string>> listed;
    for (const pw::WindowInfo& w : pw::ListTopLevelWindows(200))
        listed.emplace_back(w.handle, w.title);
    EXPECT_EQ(listed, expected);
}

// The name is "quillon-windows-", then "x-" or "w-", then the display with special bytes written
// as an underscore and two hex digits. ":1.0" loses its screen number and becomes "_3a1". The
// underscore is written as "_5f", so a display called "_3a0" gets "_5f3a0" and cannot share a
// folder with ":0".
TEST(WindowList, EndpointFolderIsTheUsersForItsDesktopSession) {
    struct Case {
        const char* what;
        std::optional<std::string> wayland, x;
        std::string folder;
    };
    const std::vector<Case> cases = {
        {"X display", std::nullopt, ":0", "quillon-windows-x-_3a0"},
        // One X server, however its display is written.
        {"X display and screen", std::nullopt, ":1.0", "quillon-windows-x-_3a1"},
        {"X display of this machine by name", std::nullopt, "unix:1", "quillon-windows-x-_3a1"},
        {"X display with its protocol", std::nullopt, "unix/:1.2", "quillon-windows-x-_3a1"},
        {"X display with a leading zero", std::nullopt, ":01", "quillon-windows-x-_3a1"},
        {"X display of another host", std::nullopt, "localhost:10.0",
         "quillon-windows-x-localhost_3a10"},
        {"X display of a form of its own", std::nullopt, ":1.x", "quillon-windows-x-_3a1.x"},
        {"Wayland display first", "wayland-0", ":0", "quillon-windows-w-wayland-0"},
        {"empty Wayland display", "", ":2", "quillon-windows-x-_3a2"},
        {"a display that would leave the folder", std::nullopt, "../x/",
         "quillon-windows-x-.._2fx_2f"},
        {"underscore is encoded too", std::nullopt, "_3a0", "quillon-windows-x-_5f3a0"},
        {"no display", std::nullopt, std::nullopt, "quillon-windows"},
    };
    for (const Case& c : cases) {
        testsupport::SessionScope session(c.wayland, c.x);
        EXPECT_EQ(pw::EndpointFolder(), session.Runtime().Path() + c.folder + "/") << c.what;
        TestWindow window("Session");
        EXPECT_TRUE(window.endpoint.IsListening()) << c.what;
    }

    // Long display names are cut, and told apart all the same.
    testsupport::SessionScope session(std::nullopt, std::string(200, 'a') + ":0");
    std::string first = pw::EndpointFolder();
    session.SetDisplays(std::nullopt, std::string(200, 'a') + ":1");
    std::string second = pw::EndpointFolder();
    EXPECT_NE(first, second);
    for (const std::string& folder : {first, second}) {
        // The path ends in a slash, so the first parent_path just removes that slash and filename
        // then gives the folder's own name. The second parent_path is the runtime folder.
        fs::path name = fs::path(folder).parent_path().filename();
        EXPECT_EQ(fs::path(folder).parent_path().parent_path().string() + "/",
                  session.Runtime().Path());
        // The prefix has 18 characters, so a name has at most 50. The limit matters because a Unix
        // socket address has room for only about a hundred bytes of path; the window opened below
        // shows that the whole path still fits.
        EXPECT_LE(name.string().size(), std::string("quillon-windows-x-").size() + 32) << name;
    }
    TestWindow window("Long");
    EXPECT_TRUE(window.endpoint.IsListening()) << window.endpoint.ErrorString().toStdString();
}

// Without a private runtime folder the endpoints go in a private folder in
// the user's cache folder, named after this machine and the display, never
// in a folder of a name that another user could take first; a cache folder
// that others could write in, or that is none, gives no folder at all.
TEST(WindowList, WithoutAPrivateRuntimeFolderTheEndpointFolderIsInTheUsersCache) {
    // The buffer starts as zeros and its last byte is not offered to gethostname, so the name is
    // terminated even if it was cut.
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::string machine = host;
    // The expected path below uses the name as it is. A character outside this set would be
    // encoded in the real folder name, and the comparison would fail for no good reason.
    if (machine.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") !=
        std::string::npos)
        GTEST_SKIP() << "the machine's name is written otherwise in a folder name";
    using P = fs::perms;
    struct Case {
        const char* what;
        bool runtimeOpenToOthers;                            // else no runtime folder
        // An empty result stands for an unset XDG_CACHE_HOME, which leads to ".cache" under the
        // home; that folder does not exist beforehand and has to be made.
        std::function<std::string(const std::string&)> make; // gives XDG_CACHE_HOME
        std::string folder;                                  // under the home; "" when refused
    };
    // A link is accepted for the cache folder, unlike for the endpoint folder itself. "cache" and
    // "cache/" must give the same path, without a doubled slash.
    const std::vector<Case> cases = {
        {"cache folder of the user", false,
         [](const std::string& home) {
             fs::create_directory(home + "cache");
             return home + "cache";
         },
         "cache/"},
        {"runtime folder open to others", true,
         [](const std::string& home) {
             fs::create_directory(home + "cache");
             return home + "cache/";
         },
         "cache/"},
        {"~/.cache, made", false, [](const std::string&) { return std::string(); }, ".cache/"},
        {"cache folder through a link", false,
         [](const std::string& home) {
             fs::create_directory(home + "elsewhere");
             fs::create_directory_symlink(home + "elsewhere", home + "cache");
             return home + "cache";
         },
         "cache/"},
        {"cache folder others can write in", false,
         [](const std::string& home) {
             fs::create_directory(home + "cache");
             fs::permissions(home + "cache", P::all);
             return home + "cache";
         },
         ""},
        {"cache that is a file", false,
         [](const std::string& home) {
             testsupport::WriteBytes(home + "cache", "x");
             return home + "cache";
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::SessionScope session(std::nullopt, ":0");
        testsupport::TempDir home;
        testsupport::EnvironmentScope env;
        // Either branch leaves the session without a private runtime folder: one opens the
        // existing folder to others, the other removes the variable that names it.
        if (c.runtimeOpenToOthers)
            fs::permissions(session.Runtime().Path(),
                            P::owner_all | P::others_read | P::others_exec);
        else
            env.Set("XDG_RUNTIME_DIR", std::nullopt);
        env.Set("HOME", home.Path());
        const std::string cache = c.make(home.Path());
        env.Set("XDG_CACHE_HOME", cache.empty() ? std::nullopt : std::optional<std::string>(cache));

        std::string error;
        const std::string folder = pw::EndpointFolder(&error);
        TestWindow window("Cached");
        // A refusal has to come with a reason and must not fall back to some other place, so the
        // window is left without an endpoint.
        if (c.folder.empty()) {
            EXPECT_EQ(folder, "");
            EXPECT_NE(error, "");
            EXPECT_FALSE(window.endpoint.IsListening());
            continue;
        }
        // For a machine called "box" this is "cache/quillon-windows-box-x-_3a0/" under the home.
        // The machine's name keeps two machines apart that share one home folder and use the same
        // display number.
        EXPECT_EQ(folder, home.Path() + c.folder + "quillon-windows-" + machine + "-x-_3a0/");
        EXPECT_EQ(fs::status(folder).permissions() & P::all, P::owner_all);
        EXPECT_TRUE(window.endpoint.IsListening()) << window.endpoint.ErrorString().toStdString();
        // Listing has to look in the same fallback folder that the endpoint chose, or the window
        // would be listening where nobody finds it.
        EXPECT_EQ(Listed().size(), 1u);
    }
}
