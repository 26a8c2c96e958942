// The tests that watch windows where users see them share one X server with
// a window manager per test process, started by main before the application
// (whose widgets show on it too). Each test runs in a process of its own.
#pragma once

#include "support/xserver.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The X server of this process: main starts it before the application and
// stops it at the end.
void StartTheXServer();
void StopTheXServer();
const XServer& TheXServer();

// A test on the X server: skipped where the X tools are not installed,
// failed where they are and the server did not start.
class XSessionTest : public ::testing::Test {
protected:
    void SetUp() override;
    const XServer& x() const { return TheXServer(); }
};

// A program started on the X server from workingDir, with these variables on
// top of the test's environment (which names the server and the test's own
// runtime and endpoint folders); ended when the object goes.
class ProgramOnX {
public:
    ProgramOnX(const std::string& program, const std::string& workingDir,
               const std::vector<std::pair<std::string, std::string>>& env = {});
    ~ProgramOnX();
    ProgramOnX(const ProgramOnX&) = delete;
    ProgramOnX& operator=(const ProgramOnX&) = delete;
    bool Started() const { return started_; }
    bool Running();
    long long Pid() const { return process_.processId(); }

private:
    QProcess process_;
    bool started_ = false;
};

} // namespace testsupport
