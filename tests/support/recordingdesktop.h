// A desktop for the tests: it records every request and answers as the test
// sets it up, so nothing blocks and nothing reaches the user's desktop.
#pragma once

#include "platform/desktop.h"
#include "shared/codepage.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

// Requests go into the public lists and answers come from the public functions and values, which a
// test fills in beforehand. An answer function left unset means a neutral reply: an empty string,
// an empty list or no value. Nothing here locks, so the lists are for use from one thread at a
// time.
class RecordingDesktop : public platform::Desktop {
public:
    // Compared field by field, so a test can check the whole list of calls against the expected
    // one.
    struct Call {
        std::string number, application, calledParty, comment;
        bool operator==(const Call& o) const {
            return number == o.number && application == o.application &&
                   calledParty == o.calledParty && comment == o.comment;
        }
    };
    struct Start {
        std::string path, workingDir;
        bool operator==(const Start& o) const {
            return path == o.path && workingDir == o.workingDir;
        }
    };

    // What was asked, in order.
    std::vector<std::string> messages;
    // The start folder of each request, not the file chosen.
    std::vector<std::string> chooserFolders;
    std::vector<std::string> addresses;
    std::vector<Call> calls;
    std::vector<Start> starts;

    // How the desktop answers.
    std::function<std::string(const std::string& startFolder)> chooseListFile;
    std::function<void(const std::string& text)> onMessage; // runs while the box "shows"
    std::map<std::string, std::string> shellFolders;
    // Shell folders whose path the code page cannot hold: asking for one
    // throws, as the real desktop does.
    std::set<std::string> unholdableShellFolders;
    // When false, StartProgram reports failure, but the attempt is still in starts.
    bool startSucceeds = true;
    // The window list; empty unless the test gives one.
    std::function<std::vector<platform::windows::WindowInfo>()> listWindows;
    // Gets only the window and the message number; the message's two integer arguments are
    // dropped, and these messages are not recorded.
    std::function<std::optional<int32_t>(platform::windows::WindowHandle, uint32_t)> sendMessage;
    struct SentData {
        platform::windows::WindowHandle window;
        uint32_t msg;
        std::string data;
        bool operator==(const SentData& o) const {
            return window == o.window && msg == o.msg && data == o.data;
        }
    };
    // Filled before sendData is asked, so it also holds data that got no answer.
    std::vector<SentData> sentData;
    std::function<std::optional<int32_t>(platform::windows::WindowHandle, uint32_t,
                                         const std::string&)>
        sendData;

    void ShowMessage(const std::string& text) override {
        // Recorded before the callback runs, so onMessage already finds its own text last in
        // messages. The caller goes on only when the callback returns, which lets a test act while
        // the box is open.
        messages.push_back(text);
        if (onMessage)
            onMessage(text);
    }
    // Recorded as they are, in UTF-8.
    void ShowUtf8Message(const std::string& text) override { ShowMessage(text); }
    // An empty result, as when no function is set, stands for no file chosen.
    std::string ChooseListFile(const std::string& startFolder) override {
        chooserFolders.push_back(startFolder);
        return chooseListFile ? chooseListFile(startFolder) : std::string();
    }
    void OpenAddress(const std::string& text) override { addresses.push_back(text); }
    void RequestCall(const std::string& number, const std::string& application,
                     const std::string& calledParty, const std::string& comment) override {
        calls.push_back({number, application, calledParty, comment});
    }
    std::string ShellFolder(const std::string& name) override {
        // This check comes first, so a name in both collections throws even though it has a path.
        // A name in neither gives an empty string.
        if (unholdableShellFolders.count(name))
            throw std::runtime_error(
                shared::CannotHold("The path of the shell folder \"" + name + "\""));
        auto it = shellFolders.find(name);
        return it == shellFolders.end() ? std::string() : it->second;
    }
    bool StartProgram(const std::string& path, const std::string& workingDir) override {
        starts.push_back({path, workingDir});
        return startSucceeds;
    }
    std::vector<platform::windows::WindowInfo> ListWindows() override {
        // The function is called anew for each request, so a test can let windows appear or vanish
        // between two listings.
        return listWindows ? listWindows() : std::vector<platform::windows::WindowInfo>();
    }
    std::optional<int32_t> SendWindowMessage(platform::windows::WindowHandle window, uint32_t msg,
                                             int64_t, int64_t) override {
        // Without a function the result is nullopt, which differs from an answer of 0.
        return sendMessage ? sendMessage(window, msg) : std::nullopt;
    }
    std::optional<int32_t> SendWindowData(platform::windows::WindowHandle window, uint32_t msg,
                                          const std::string& data) override {
        sentData.push_back({window, msg, data});
        return sendData ? sendData(window, msg, data) : std::nullopt;
    }
    // Reports success for any window and keeps no record, so a test cannot see from here which
    // window was brought forward.
    bool SetForegroundWindow(platform::windows::WindowHandle) override { return true; }
};

} // namespace testsupport
