/*
 * Keeps one X server for the whole process and runs test programs on it. The start call creates
 * it, each test's set-up checks it, and the stop call destroys it, so a reference to it holds only
 * between those two calls.
 */
#include "x/xsession.h"

#include <QProcessEnvironment>

#include <memory>

namespace testsupport {

namespace {

std::unique_ptr<XServer>& Server() {
    static std::unique_ptr<XServer> server;
    return server;
}

} // namespace

void StartTheXServer() {
    Server() = std::make_unique<XServer>();
}

void StopTheXServer() {
    Server().reset();
}

const XServer& TheXServer() {
    return *Server();
}

void XSessionTest::SetUp() {
    // Why() is asked only of a server that exists; before the start call the message is "not
    // started".
    if (!Server() || !MissingXTools().empty())
        GTEST_SKIP() << "no X server: " << (Server() ? Server()->Why() : "not started");
    ASSERT_TRUE(Server()->Ready()) << Server()->Why();
}

ProgramOnX::ProgramOnX(const std::string& program, const std::string& workingDir,
                       const std::vector<std::pair<std::string, std::string>>& env) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : env)
        e.insert(QString::fromStdString(name), QString::fromStdString(value));
    process_.setProcessEnvironment(e);
    process_.setWorkingDirectory(QString::fromStdString(workingDir));
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QString::fromStdString(program), {});
    started_ = process_.waitForStarted(20000);
}

ProgramOnX::~ProgramOnX() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool ProgramOnX::Running() {
    // A wait of zero lets QProcess notice an exit although no event loop runs here; without it
    // state() could still say Running.
    process_.waitForFinished(0);
    return process_.state() == QProcess::Running;
}

} // namespace testsupport
