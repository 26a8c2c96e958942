/*
 * Sends DAV requests over Qt's asynchronous network classes and waits in a local event loop, so
 * callers see plain blocking calls. RequestOf checks the address and builds each request, and
 * Answer turns each finished reply into a response or an error. Send handles one request and
 * follows redirects itself; SendAll has many under way at once and hands redirect answers back as
 * they are. Both share the one password answer kept for the client's lifetime.
 */
#include "davclient.h"

#include "shared/codepage.h"
#include "shared/error.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

namespace qln {

namespace {

// Five redirects are followed, so one Send makes at most six requests; a redirect in the sixth
// answer throws.
constexpr int Redirects = 5;
// Qt counts this while no bytes move, so a long transfer that keeps going is not cut off.
constexpr int TimeoutMs = 60000;

bool IsLoopback(const QString& host) {
    if (host.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool SameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == "https" ? 443 : 80) == b.port(b.scheme() == "https" ? 443 : 80);
}

[[noreturn]] void Fail(shared::ErrorKind kind, const QString& text) {
    throw shared::Error(kind, shared::MessageText(text.toStdString()));
}

} // namespace

DavClient::DavClient(const QUrl& origin, QString user, std::function<QString()> password)
    : origin_(origin), user_(std::move(user)), password_(std::move(password)),
      nam_(std::make_unique<QNetworkAccessManager>()) {
    // Send must see each redirect to check its target and to repeat the DAV verb and body.
    nam_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QObject::connect(nam_.get(), &QNetworkAccessManager::authenticationRequired,
                     [this](QNetworkReply* reply, QAuthenticator* auth) {
                         // The password goes only to the address book's own
                         // server, and once a request: a second question is
                         // a refusal.
                         if (!SameOrigin(reply->url(), origin_) || user_.isEmpty() ||
                             !answered_.insert(reply).second)
                             return;
                         // The callback runs at the first question only, and its answer, even an
                         // empty one, serves all later requests. Returning above without
                         // credentials lets the reply end as a 401, which Answer reports.
                         if (!asked_) {
                             asked_ = true;
                             passwordGiven_ = password_ ? password_() : QString();
                         }
                         auth->setUser(user_);
                         auth->setPassword(passwordGiven_);
                     });
}

DavClient::~DavClient() = default;

// Runs for each request, redirect targets included, before anything is sent.
void DavClient::CheckTransport(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        Fail(shared::ErrorKind::InvalidInput,
             "\"" + url.toString() + "\" is not the address of a server");
    if (url.scheme() == "https")
        return;
    if (url.scheme() == "http" && IsLoopback(url.host()))
        return;
    if (url.scheme() == "http")
        Fail(shared::ErrorKind::InvalidInput,
             "plain HTTP goes only to this machine (" + url.host() +
                 " is another); give the server's https:// address");
    Fail(shared::ErrorKind::InvalidInput,
         "\"" + url.toString() + "\" is not an http:// or https:// address");
}

DavResponse DavClient::Answer(QNetworkReply* reply, const QUrl& url, const QString& sslProblems) {
    // The set holds addresses of replies. A later reply may get the same address and would then
    // seem to have been answered already.
    answered_.erase(reply);
    DavResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    response.etag = reply->rawHeader("ETag");
    response.url = url;
    response.location = reply->rawHeader("Location");
    // Tested before the status, because a failed TLS handshake also leaves status 0 and would
    // otherwise be reported as no answer.
    if (!sslProblems.isEmpty())
        Fail(shared::ErrorKind::Permission,
             "the certificate of " + url.host() + " does not verify: " + sslProblems);
    // The attribute is missing when no HTTP answer came, as after a timeout or a refused
    // connection, and toInt() makes that 0.
    if (response.status == 0)
        Fail(shared::ErrorKind::Io, "no answer from " + url.host() + ": " + reply->errorString());
    if (response.status == 401)
        Fail(shared::ErrorKind::Permission,
             SameOrigin(url, origin_)
                 ? url.host() + " refused the user name or password" +
                       (user_.isEmpty() ? " (none was given; give --user)" : QString())
                 : url.host() + " asks for a password, which goes only to " + origin_.host());
    return response;
}

QNetworkRequest DavClient::RequestOf(const QUrl& url, const QByteArray& body,
                                     const Headers& headers) {
    CheckTransport(url);
    QNetworkRequest request(url);
    request.setTransferTimeout(TimeoutMs);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // A type given by the caller wins, as text/vcard does for cards; other bodies are DAV queries
    // in XML.
    if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
        request.setRawHeader("Content-Type", "application/xml; charset=utf-8");
    return request;
}

// Returns the responses in the order of the requests, whatever order they finish in. If one fails,
// the others still run to their end before the first error in request order is thrown.
std::vector<DavResponse> DavClient::SendAll(const std::vector<Request>& requests) {
    struct Under {
        QNetworkReply* reply;
        QString sslProblems;
    };
    // Sized once and never grown, as the handlers below write into its elements while the loop
    // runs.
    std::vector<Under> under(requests.size());
    std::size_t left = requests.size();
    QEventLoop loop;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const Request& r = requests[i];
        QNetworkReply* reply =
            nam_->sendCustomRequest(RequestOf(r.url, r.body, r.headers), r.verb, r.body);
        under[i].reply = reply;
        // The problems are only noted for the message; nothing tells Qt to ignore them, so the
        // connection still fails.
        QObject::connect(reply, &QNetworkReply::sslErrors, [&under, i](const QList<QSslError>& e) {
            for (const QSslError& error : e)
                under[i].sslProblems +=
                    (under[i].sslProblems.isEmpty() ? "" : "; ") + error.errorString();
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
            if (--left == 0)
                loop.quit();
        });
    }
    // With no requests, no finished signal would ever come to end the loop.
    if (left > 0)
        loop.exec();
    std::vector<DavResponse> responses;
    std::string failure;
    shared::ErrorKind kind = shared::ErrorKind::Io;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        // The error is held back so that the loop reaches the remaining replies and releases them
        // too.
        try {
            if (failure.empty())
                responses.push_back(Answer(under[i].reply, requests[i].url, under[i].sslProblems));
        } catch (const shared::Error& e) {
            failure = e.what();
            kind = e.Kind();
        }
        // Replies after a failure never pass through Answer, so their entries are removed here.
        answered_.erase(under[i].reply);
        under[i].reply->deleteLater();
    }
    if (!failure.empty())
        throw shared::Error(kind, failure);
    return responses;
}

DavResponse DavClient::Send(const QByteArray& verb, const QUrl& start, const QByteArray& body,
                            const Headers& headers) {
    QUrl url = start;
    for (int hop = 0;; ++hop) {
        QNetworkReply* reply = nam_->sendCustomRequest(RequestOf(url, body, headers), verb, body);
        QString sslProblems;
        QObject::connect(reply, &QNetworkReply::sslErrors, [&](const QList<QSslError>& errors) {
            for (const QSslError& e : errors)
                sslProblems += (sslProblems.isEmpty() ? "" : "; ") + e.errorString();
        });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Releases the reply on each way out, also when Answer throws. deleteLater leaves the
        // deletion to the event loop, as Qt asks for replies.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
            reply, [](QNetworkReply* r) { r->deleteLater(); });
        const DavResponse response = Answer(reply, url, sslProblems);
        const bool redirect = response.status == 301 || response.status == 302 ||
                              response.status == 303 || response.status == 307 ||
                              response.status == 308;
        if (!redirect)
            return response;
        if (hop == Redirects)
            Fail(shared::ErrorKind::Io, url.host() + " redirects too often");
        // Location may be relative, so it is resolved against the address that answered, not the
        // first one.
        const QUrl next = url.resolved(QUrl::fromEncoded(response.location));
        // CheckTransport alone would let a redirect to plain HTTP on this machine pass.
        if (url.scheme() == "https" && next.scheme() != "https")
            Fail(shared::ErrorKind::Permission,
                 url.host() + " redirects from HTTPS to " + next.toString() + "; not followed");
        url = next;
    }
}

} // namespace qln
