// Starting the tray companion and asking it to end, against a desktop that
// records what was asked.
#include "prefs/traycompanion.h"
#include "shared/constants.h"
#include "support/recordingdesktop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pw = platform::windows;

namespace {

// Checks that stopping the companion queries windows in listing order and ends the first that
// acknowledges, and that starting it launches one program from the given folder. Each stop case
// lists windows with their answers. The desktop's two callbacks serve that list and log the
// messages, and the log and the returned flag are then compared with the case.
struct Window {
    std::string title;
    // Empty means the window gave no answer in time, which is distinct from an answer of 0.
    std::optional<int32_t> queryAnswer;
};

struct Sent {
    pw::WindowHandle window;
    uint32_t msg;
    bool operator==(const Sent& o) const { return window == o.window && msg == o.msg; }
};

const char* const Title = prefs::CompanionWindowTitle;
constexpr int32_t Ack = shared::AcknowledgeValue;

} // namespace

TEST(StopTrayCompanion, EndsTheFirstWindowOfTheTitleThatAcknowledges) {
    struct Case {
        const char* what;
        std::vector<Window> windows; // handles 1, 2, ...
        std::vector<Sent> sent;
        bool stopped;
    };
    const uint32_t Q = prefs::CompanionQuery, E = prefs::CompanionEnd;
    const std::vector<Case> cases = {
        {"no window", {}, {}, false},
        {"a running companion", {{Title, Ack}}, {{1, Q}, {1, E}}, true},
        {"other titles are not asked",
         {{"ViradEved Quillon", Ack},
          {"viradeved quillon vivazid averera", Ack},
          {"ViradEved Quillon  Vivazid Averera", Ack},
          {"ViradEved Quillon Vivazid Averera 2", Ack}},
         {},
         false},
        {"a window that answers 0 is passed over",
         {{Title, 0}, {Title, Ack}},
         {{1, Q}, {2, Q}, {2, E}},
         true},
        {"a window that does not answer in time is passed over",
         {{Title, std::nullopt}, {"Other", Ack}, {Title, Ack}},
         {{1, Q}, {3, Q}, {3, E}},
         true},
        {"only the first that acknowledges ends",
         {{Title, Ack}, {Title, Ack}},
         {{1, Q}, {1, E}},
         true},
        {"none acknowledges", {{Title, 1}, {Title, -Ack}}, {{1, Q}, {2, Q}}, false},
    };
    for (const Case& c : cases) {
        testsupport::RecordingDesktop desktop;
        std::vector<Sent> sent;
        desktop.listWindows = [&c] {
            std::vector<pw::WindowInfo> list;
            // Index 0 becomes handle 1, so the handles in the expected messages count from 1.
            for (std::size_t i = 0; i < c.windows.size(); ++i)
                list.push_back({static_cast<pw::WindowHandle>(i + 1), c.windows[i].title});
            return list;
        };
        desktop.sendMessage = [&](pw::WindowHandle window, uint32_t msg) -> std::optional<int32_t> {
            sent.push_back({window, msg});
            // The end message is answered with 0 and the cases still expect true, so success rests
            // on the acknowledged query alone.
            if (msg != prefs::CompanionQuery)
                return 0;
            // Undoes the shift by one; at() throws for a handle beyond the list instead of reading
            // past it.
            return c.windows.at(window - 1).queryAnswer;
        };
        EXPECT_EQ(prefs::StopTrayCompanion(desktop), c.stopped) << c.what;
        EXPECT_EQ(sent, c.sent) << c.what;
    }
}

TEST(StartTrayCompanion, StartsTheLowerCaseNameInTheApplicationFolder) {
    for (bool succeeds : {true, false}) {
        testsupport::RecordingDesktop desktop;
        desktop.startSucceeds = succeeds;
        EXPECT_EQ(prefs::StartTrayCompanion(desktop, "/opt/Quillon/"), succeeds);
        using Start = testsupport::RecordingDesktop::Start;
        // One entry is expected even when the start fails, so a failure is reported without a
        // second try. The folder already ends in a slash, and the name is joined directly to it.
        EXPECT_EQ(desktop.starts,
                  (std::vector<Start>{{"/opt/Quillon/vivazidaverera.exe", "/opt/Quillon/"}}));
    }
}
