// Requests to a WebDAV server through Qt Network, one at a time, each waited
// for: HTTPS with the system's certificates (a certificate that does not
// verify is refused, naming the host), plain HTTP only to this machine's
// loopback addresses, Basic and Digest authentication with the password asked
// for only when the server asks, redirects followed by hand so that the
// password never goes to another host.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace qln {

struct DavResponse {
    int status = 0;
    QByteArray body;
    QByteArray etag;
    QByteArray location;
    // The address that answered, after redirects.
    QUrl url;
};

class DavClient {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    // password is called once, when the server first asks for one.
    DavClient(const QUrl& origin, QString user, std::function<QString()> password);
    ~DavClient();

    // The request, redirects followed for a GET-like request (PROPFIND,
    // REPORT, GET) within the rules above. Throws shared::Error when no answer
    // came (the network, a certificate, a refused redirect) or the server
    // refused the user; any other status is the caller's to judge.
    DavResponse Send(const QByteArray& verb, const QUrl& url, const QByteArray& body = {},
                     const Headers& headers = {});

    // Several requests sent side by side (as many at once as Qt Network
    // keeps connections to a server), each answered without redirects: a
    // redirect is the caller's status to judge. Fails as Send does.
    struct Request {
        QByteArray verb;
        QUrl url;
        QByteArray body;
        Headers headers;
    };
    std::vector<DavResponse> SendAll(const std::vector<Request>& requests);

    // Refuses (shared::Error) an address that is neither HTTPS nor HTTP to a
    // loopback address.
    static void CheckTransport(const QUrl& url);
    const QUrl& Origin() const { return origin_; }

private:
    QNetworkRequest RequestOf(const QUrl& url, const QByteArray& body, const Headers& headers);
    // The response of a finished reply; throws for no answer, a certificate
    // that does not verify and a refused password.
    DavResponse Answer(QNetworkReply* reply, const QUrl& url, const QString& sslProblems);

    QUrl origin_;
    QString user_;
    std::function<QString()> password_;
    QString passwordGiven_;
    bool asked_ = false;
    // The requests under way for which the password was given.
    std::set<const QNetworkReply*> answered_;
    std::unique_ptr<QNetworkAccessManager> nam_;
};

} // namespace qln
