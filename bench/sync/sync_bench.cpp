// quillon_sync_bench: qln sync against Radicale on loopback, each cost beside
// Debian's vdirsyncer doing the same with a Radicale of its own from a folder of
// the same cards, in the same run: the first upload, an unchanged sync, and
// a sync with ten changes on each side; the unchanged sync also against the
// server's own sync-collection request plus one read of the list; and the
// peak memory of syncing a large list with an empty address book against a
// blank list (an address book that keeps nothing, so that the server's own
// cost stays out). QUILLON_BENCH_SIZES (its first size, 10 thousand by
// default) and QUILLON_SYNC_BENCH_LARGE (1 million) change the run.
#include "benchlists.h"
#include "qlnrun.h"
#include "results.h"

#include "platform/files.h"
#include "store/listformat.h"
#include "support/listimage.h"
#include "support/process.h"
#include "sync_server/contactserver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace bench {

namespace {

using synctest::ContactServer;

void Check(bool ok, const std::string& what) {
    if (!ok)
        throw std::runtime_error(what);
}

QlnRun Qln(const std::vector<std::string>& args) {
    QlnRun run = RunQln(args);
    Check(run.status == 0, "qln " + args.at(0) + " failed");
    return run;
}

// vdirsyncer with its configuration; the seconds it took.
double Vdirsyncer(const std::string& config, const std::string& command) {
    testsupport::ProcessOutcome o;
    const double t = Seconds([&] {
        o = testsupport::RunProgram({"vdirsyncer", "-c", config, command});
    });
    Check(o.status == 0, "vdirsyncer " + command + " failed: " + o.err);
    return t;
}

// The card files of a vdir, as qln export --vcard writes the list's cards.
void WriteVdir(const std::string& list, const std::string& folder) {
    std::filesystem::create_directories(folder);
    const std::string cards = Qln({"export", "--vcard=3.0", list}).out;
    std::size_t at = 0;
    for (int n = 0; at < cards.size(); ++n) {
        const std::size_t end = cards.find("END:VCARD\r\n", at) + 11;
        platform::ReplaceFile(folder + "/card" + std::to_string(n) + ".vcf",
                              cards.substr(at, end - at));
        at = end;
    }
}

// The first phone number of a card text changed.
std::string Changed(std::string card) {
    const std::size_t tel = card.find("TEL");
    const std::size_t colon = card.find(':', tel);
    Check(tel != std::string::npos, "a card without a number");
    card.insert(colon + 1, "9");
    return card;
}

// One REPORT sync-collection with the token, as qln sends it; its seconds.
double SyncCollection(const std::string& book, const std::string& token,
                      const std::string& password) {
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(QString::fromStdString(book)));
    request.setRawHeader("Depth", "0");
    request.setRawHeader("Content-Type", "application/xml; charset=utf-8");
    request.setRawHeader("Authorization",
                         "Basic " +
                             QByteArray("alice:" + QByteArray::fromStdString(password)).toBase64());
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<D:sync-collection xmlns:D=\"DAV:\"><D:sync-token>" +
                            QByteArray::fromStdString(token) +
                            "</D:sync-token><D:sync-level>1</D:sync-level>"
                            "<D:prop><D:getetag/></D:prop></D:sync-collection>";
    return Seconds([&] {
        QNetworkReply* reply = nam.sendCustomRequest(request, "REPORT", body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        Check(status == 207, "the sync-collection request answered " + std::to_string(status));
        reply->deleteLater();
    });
}

std::string TokenOf(const std::string& list) {
    const std::string state = platform::ReadWholeFile(list + ".sync");
    const std::size_t at = state.find("\ntoken ") + 7;
    return state.substr(at, state.find('\n', at) - at);
}

void BM_SyncAgainstVdirsyncer(benchmark::State& st, int64_t n) {
    for (auto _ : st) {
        // Each program syncs with a Radicale of its own, so that neither
        // finds the other's cards in the server's storage.
        ContactServer server(synctest::ServerKind::Radicale);
        ContactServer vserver(synctest::ServerKind::Radicale);
        Check(server.Start() && vserver.Start(), "radicale would not start");
        const std::string other = vserver.Book();
        const std::string book = server.Book();
        const std::string list = WorkingCopy(n);
        std::string password = platform::ReadWholeFile(server.PasswordFile());
        while (!password.empty() && (password.back() == '\n' || password.back() == '\r'))
            password.pop_back();
        const std::vector<std::string> sync = {
            "sync", list, book, "--user", "alice", "--password-command", server.PasswordCommand()};

        const std::string vdir = Folder() + "vdir";
        std::filesystem::remove_all(vdir);
        std::filesystem::remove_all(Folder() + "vstatus");
        std::filesystem::create_directories(Folder() + "vstatus");
        WriteVdir(list, vdir);
        const std::string config = Folder() + "vdirsyncer.conf";
        platform::ReplaceFile(
            config, "[general]\nstatus_path = \"" + Folder() +
                        "vstatus/\"\n\n[pair book]\na = \"local\"\nb = \"remote\"\n"
                        "collections = null\nconflict_resolution = \"a wins\"\n\n"
                        "[storage local]\ntype = \"filesystem\"\npath = \"" +
                        vdir +
                        "/\"\nfileext = \".vcf\"\n\n[storage remote]\ntype = \"carddav\"\n"
                        "url = \"" +
                        other +
                        "\"\nusername = \"alice\"\n"
                        "password.fetch = [\"command\", \"cat\", \"" +
                        vserver.PasswordFile() + "\"]\n");
        Vdirsyncer(config, "discover");

        // The first upload.
        const double upload = Qln(sync).seconds;
        const double vUpload = Vdirsyncer(config, "sync");
        // Unchanged: once to settle (each side sees its own writes), then
        // measured.
        Qln(sync);
        Vdirsyncer(config, "sync");
        std::vector<double> same, vSame, request, read;
        for (int i = 0; i < 5; ++i) {
            same.push_back(Qln(sync).seconds);
            vSame.push_back(Vdirsyncer(config, "sync"));
            request.push_back(SyncCollection(book, TokenOf(list), password));
            read.push_back(Seconds([&] { PlainRead(list); }));
        }
        // Ten changes on each side.
        const std::vector<synctest::ServerCard> cards = server.Cards();
        const std::vector<std::string> names = testsupport::NamesOf(platform::ReadWholeFile(list));
        for (int k = 0; k < 10; ++k) {
            // here: the listing at a tenth of the way, its phone changed
            const std::size_t at = static_cast<std::size_t>(n / 10 * k + 1);
            Qln({"delete", list, std::to_string(at)});
            Qln({"add", list, names[at], "", "555-9" + std::to_string(1000 + k)});
            server.Put(cards[static_cast<std::size_t>(n / 10 * k + 5)].href,
                       Changed(cards[static_cast<std::size_t>(n / 10 * k + 5)].text));
        }
        const double changes = Qln(sync).seconds;
        int changedFiles = 0;
        for (const auto& entry : std::filesystem::directory_iterator(vdir)) {
            if (changedFiles == 10)
                break;
            platform::ReplaceFile(entry.path().string(),
                                  Changed(platform::ReadWholeFile(entry.path().string())));
            ++changedFiles;
        }
        const std::vector<synctest::ServerCard> vcards = vserver.Cards();
        for (int k = 0; k < 10; ++k) {
            const auto& c = vcards[vcards.size() / 10 * static_cast<std::size_t>(k) + 3];
            vserver.Put(c.href, Changed(c.text));
        }
        const double vChanges = Vdirsyncer(config, "sync");

        const std::string size = SizeText(n) + " listings";
        Record("qln sync, first upload / vdirsyncer", size, upload, vUpload, 1.0);
        Record("qln sync, unchanged / vdirsyncer", size, Median(same), Median(vSame), 1.0);
        Record("qln sync, unchanged / sync-collection + read", size, Median(same),
               Median(request) + Median(read), 1.5);
        Record("qln sync, 10 changes each side / vdirsyncer", size, changes, vChanges, 1.0);
        st.SetIterationTime(upload);
    }
}

// The peak memory of qln sync of a list with an address book that keeps
// nothing, against the same with a blank list.
void BM_SyncMemory(benchmark::State& st, int64_t n) {
    for (auto _ : st) {
        QProcess sink;
        sink.start("/usr/bin/python3", {"-I", SINK_SERVER});
        Check(sink.waitForReadyRead(20000), "the sink server would not start");
        const std::string book =
            "http://127.0.0.1:" + sink.readLine().trimmed().toStdString() + "/book/";
        auto peak = [&](const std::string& list) {
            platform::DeleteFile(list + ".sync");
            const QlnRun run = Qln({"sync", list, book});
            platform::DeleteFile(list + ".sync");
            return static_cast<double>(run.peakKiB) / 1024.0;
        };
        const std::string blank = Folder() + "blank.qln";
        platform::ReplaceFile(blank, store::BlankFileImage());
        const double none = peak(blank);
        const std::string list = WorkingCopy(n);
        const double large = peak(list);
        sink.kill();
        sink.waitForFinished();
        Record("peak memory of qln sync, empty book / blank list", SizeText(n) + " listings", large,
               none, 64.0, Kind::ExtraMiB);
        st.SetIterationTime(1);
    }
}

void RegisterSync() {
    const int64_t small = RunSizes().small;
    const char* large = std::getenv("QUILLON_SYNC_BENCH_LARGE");
    const int64_t big = large ? std::atoll(large) : 1000000;
    benchmark::RegisterBenchmark(("SyncAgainstVdirsyncer/" + SizeText(small)).c_str(),
                                 BM_SyncAgainstVdirsyncer, small)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("SyncMemory/" + SizeText(big)).c_str(), BM_SyncMemory, big)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

} // namespace bench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const char* tool : {"radicale", "vdirsyncer"})
        if (testsupport::FindOnPath(tool).empty()) {
            std::fprintf(stderr, "quillon_sync_bench: %s is not installed\n", tool);
            return 1;
        }
    return bench::RunAndReport(argc, argv, "quillon_sync_bench", bench::RegisterSync);
}
