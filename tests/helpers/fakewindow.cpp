// A stand-in for another program's top-level window, for the tests that
// need a second process: it registers an endpoint with the given title,
// answers UM_RESTORE as told, and writes every message it handles to a log.
//
//   quillon_fakewindow --title TEXT [--restore VALUE|hang] [--spare-files N] --log FILE
//
// A message that carries bytes is logged as "data MSG BYTES" and answered
// with the acknowledgement value.
// --restore: the answer to UM_RESTORE (a decimal number; the default is the
// acknowledgement value), or "hang" to stop answering from then on.
// --spare-files: once listening, the program may open only N files more (a
// program near its limit of descriptors).
// UM_GETAPPHANDLE answers the window's own handle. Once listening it prints
// "ready <handle>" on its standard output.
#include "platform/windows/windowendpoint.h"
#include "shared/constants.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace pw = platform::windows;

namespace {

// Lowers the limit of open files to those open now and `spare` more.
bool LimitFiles(int spare) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    // The listing itself holds one descriptor of the folder.
    auto open = static_cast<rlim_t>(QDir("/proc/self/fd").entryList(QDir::Files).size());
    limit.rlim_cur = open + static_cast<rlim_t>(spare);
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString title;
    QString restore;
    int spareFiles = -1;
    std::string logPath;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        if (key == "--title")
            title = QString::fromUtf8(argv[i + 1]);
        else if (key == "--restore")
            restore = QString::fromUtf8(argv[i + 1]);
        else if (key == "--log")
            logPath = argv[i + 1];
        else if (key == "--spare-files")
            spareFiles = std::stoi(argv[i + 1]);
    }
    std::ofstream log(logPath, std::ios::app);
    auto record = [&log](const char* what) { log << what << "\n" << std::flush; };

    pw::WindowEndpoint* endpoint = nullptr;
    pw::WindowEndpoint window([&title] { return title; },
                              [&](uint32_t msg, int64_t, int64_t) -> int32_t {
                                  switch (msg) {
                                  case shared::UM_RESTORE:
                                      record("restore");
                                      if (restore == "hang")
                                          for (;;)
                                              QThread::sleep(60);
                                      return restore.isEmpty() ? shared::AcknowledgeValue
                                                               : restore.toInt();
                                  case shared::UM_GETAPPHANDLE:
                                      record("getapphandle");
                                      return static_cast<int32_t>(endpoint->Handle());
                                  case shared::UM_TERMINATE:
                                      record("terminate");
                                      QCoreApplication::quit();
                                      return 0;
                                  default:
                                      record("other");
                                      return 0;
                                  }
                              });
    endpoint = &window;
    window.SetDataHandler([&](uint32_t msg, int64_t, const std::string& data) -> int32_t {
        log << "data " << msg << " " << data << "\n" << std::flush;
        return shared::AcknowledgeValue;
    });
    QObject::connect(&window, &pw::WindowEndpoint::ForegroundRequested,
                     [&] { record("foreground"); });
    if (!window.IsListening()) {
        std::fprintf(stderr, "%s\n", window.ErrorString().toLocal8Bit().constData());
        return 2;
    }
    if (spareFiles >= 0 && !LimitFiles(spareFiles)) {
        std::perror("setrlimit");
        return 2;
    }
    std::printf("ready %u\n", static_cast<unsigned>(window.Handle()));
    std::fflush(stdout);
    return app.exec();
}
