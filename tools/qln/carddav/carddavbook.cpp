/*
 * Finds address books on a CardDAV server and turns the sync's reads and conditional writes into
 * DAV requests. Discovery yields a FoundBook, from which a CardDavBook takes its address, vCard
 * version and way of listing changes. Reads parse a 207 multistatus, while writes turn the HTTP
 * status into a result that the sync can act on; an answer outside the expected ones throws. Cards
 * are named throughout by the encoded path of their href, so listings, fetched cards and new names
 * can be compared as strings.
 */
#include "carddavbook.h"

#include "carddav/multistatus.h"

#include "shared/codepage.h"
#include "shared/error.h"

#include <set>

namespace qln {

namespace {

// One body serves each step of discovery, since an address may turn out to be a book, an account
// or a home that holds books.
const QByteArray PropfindBook =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<D:propfind xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:prop>"
    "<D:resourcetype/><D:displayname/><D:current-user-principal/><C:addressbook-home-set/>"
    "<D:supported-report-set/><C:supported-address-data/>"
    "</D:prop></D:propfind>";

const QByteArray PropfindEtags =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/><D:getetag/></D:prop></D:propfind>";

// Tokens and hrefs come from outside and go into XML text, where a bare "&" or "<" would break the
// request body.
QByteArray XmlEscaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

[[noreturn]] void Fail(shared::ErrorKind kind, const QString& text) {
    throw shared::Error(kind, shared::MessageText(text.toStdString()));
}

// A collection's address ends with "/".
QUrl AsCollection(QUrl url) {
    // The path is taken and put back encoded. setPath's default mode would read "%20" as literal
    // text and encode it again to "%2520".
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith('/'))
        url.setPath(path + '/', QUrl::TolerantMode);
    return url;
}

// The path of an href (absolute or relative), as the server writes it.
QString PathOf(const QUrl& base, const QString& href) {
    return base.resolved(QUrl::fromEncoded(href.toUtf8())).path(QUrl::FullyEncoded);
}

Multistatus Propfind(DavClient& client, const QUrl& url, const QByteArray& depth,
                     const QByteArray& body, int* requests = nullptr) {
    // Discovery runs before there is a book to count for, so it passes no counter.
    if (requests)
        ++*requests;
    const DavResponse r = client.Send("PROPFIND", url, body, {{"Depth", depth}});
    if (r.status != 207)
        Fail(shared::ErrorKind::Io, "PROPFIND of " + url.toString() + " answered " +
                                        QString::number(r.status) + " (a CardDAV address book, " +
                                        "a server or an account address was expected)");
    return ParseMultistatus(r.body, "PROPFIND of " + url.toString());
}

// The resource of a multistatus that is the address asked for.
const DavResource* Self(const Multistatus& m, const QUrl& url) {
    // Both sides get the ending slash before they are compared, so an answer for "/book/" matches
    // a question for "/book".
    const QString path = AsCollection(url).path(QUrl::FullyEncoded);
    for (const DavResource& r : m.resources)
        if (AsCollection(url.resolved(QUrl::fromEncoded(r.href.toUtf8())))
                .path(QUrl::FullyEncoded) == path)
            return &r;
    // Where no path matches, the first resource stands in, as after a redirect, when the server
    // names the new path. Null means that the answer held no resource at all.
    return m.resources.empty() ? nullptr : &m.resources.front();
}

} // namespace

// Goes from the address to the account (principal), from there to its homes, and lists the books
// in each home. Each step resolves the hrefs it got against the address it asked, so relative ones
// work. A missing account or home throws, but homes without any book give an empty result.
std::vector<FoundBook> FindAddressBooks(DavClient& client, const QUrl& start) {
    QUrl url = start;
    Multistatus m = Propfind(client, url, "0", PropfindBook);
    const DavResource* self = Self(m, url);
    // The address is a book already, so the account is not asked and its other books are not
    // returned.
    if (self && self->addressBook)
        return {{AsCollection(url), self->displayName, self->reports.contains("sync-collection"),
                 self->versions.contains("4.0")}};
    QString principal = self ? self->principal : QString();
    if (principal.isEmpty()) {
        // RFC 6764: the server's well-known address leads to the account.
        QUrl known = url;
        known.setPath("/.well-known/carddav");
        m = Propfind(client, known, "0", PropfindBook);
        // The well-known address usually redirects, so the path in the answer is not expected to
        // match and the first resource is taken.
        self = m.resources.empty() ? nullptr : &m.resources.front();
        principal = self ? self->principal : QString();
        if (principal.isEmpty())
            Fail(shared::ErrorKind::Io,
                 url.toString() + " names no address book, and the server names no account "
                                  "(current-user-principal) there");
    }
    const QUrl principalUrl = url.resolved(QUrl::fromEncoded(principal.toUtf8()));
    m = Propfind(client, principalUrl, "0", PropfindBook);
    self = Self(m, principalUrl);
    QStringList homes = self ? self->homes : QStringList();
    if (homes.isEmpty())
        Fail(shared::ErrorKind::Io,
             "the account " + principalUrl.toString() + " has no addressbook-home-set");
    std::vector<FoundBook> books;
    // Keyed by the full address with its ending slash, so a book that is listed under two homes is
    // returned once.
    std::set<QString> seen;
    for (const QString& home : homes) {
        const QUrl homeUrl = AsCollection(principalUrl.resolved(QUrl::fromEncoded(home.toUtf8())));
        for (const DavResource& r : Propfind(client, homeUrl, "1", PropfindBook).resources) {
            // Depth 1 lists the home itself and whatever else lies in it; only address books go
            // on.
            if (!r.addressBook)
                continue;
            const QUrl book = AsCollection(homeUrl.resolved(QUrl::fromEncoded(r.href.toUtf8())));
            if (seen.insert(book.toString()).second)
                books.push_back({book, r.displayName, r.reports.contains("sync-collection"),
                                 r.versions.contains("4.0")});
        }
    }
    return books;
}

// The ending slash matters for At(): "a.vcf" resolved against /book would land beside the book at
// /a.vcf, not in it. The client is held by reference and must outlive this object.
CardDavBook::CardDavBook(DavClient& client, const FoundBook& book)
    : client_(client), url_(AsCollection(book.url)),
      version_(book.v4 ? listsync::CardVersion::V4 : listsync::CardVersion::V3),
      syncCollection_(book.syncCollection) {}

std::string CollectionAddress(const QUrl& url) {
    return AsCollection(url).toString(QUrl::FullyEncoded).toStdString();
}

std::string CardDavBook::Collection() const {
    return CollectionAddress(url_);
}

// The href is parsed as already encoded, so a path from a listing or from NewHref reaches the
// server unchanged.
QUrl CardDavBook::At(const std::string& href) const {
    return url_.resolved(QUrl::fromEncoded(QByteArray::fromStdString(href)));
}

DavResponse CardDavBook::Send(const QByteArray& verb, const QUrl& url, const QByteArray& body,
                              const DavClient::Headers& headers, const QString& what) {
    // Counted before sending, so a request that throws counts too.
    ++requests_;
    (void)what;
    return client_.Send(verb, url, body, headers);
}

// The way for servers without sync-collection: the whole book is listed each time and no token is
// set. A removed card shows only by its absence, never as a removed item.
listsync::Changes CardDavBook::AllEtags() {
    listsync::Changes c;
    c.complete = true;
    const QString self = url_.path(QUrl::FullyEncoded);
    for (const DavResource& r : Propfind(client_, url_, "1", PropfindEtags, &requests_).resources) {
        const QString path = PathOf(url_, r.href);
        // The listing holds the book itself next to its cards. Nested collections are no cards,
        // and an entry without an ETag could not be compared or written with If-Match later.
        if (path == self || r.collection || r.etag.isEmpty())
            continue;
        c.items.push_back({path.toStdString(), r.etag.toStdString(), false});
    }
    return c;
}

// An empty token asks for the whole book; any other asks for what has changed since the answer
// that carried it. The token returned belongs to the next call.
listsync::Changes CardDavBook::ChangesSince(const std::string& token) {
    if (!syncCollection_)
        return AllEtags();
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<D:sync-collection xmlns:D=\"DAV:\"><D:sync-token>" +
                            XmlEscaped(QString::fromStdString(token)) +
                            "</D:sync-token><D:sync-level>1</D:sync-level>"
                            "<D:prop><D:getetag/></D:prop></D:sync-collection>";
    // Depth is 0 because the report is addressed to the collection; the sync-level in the body
    // makes it cover the direct members.
    const DavResponse r = Send("REPORT", url_, body, {{"Depth", "0"}}, "sync-collection");
    // The repeat has an empty token and so cannot come in here again: there is at most one retry,
    // and a refusal of that one throws below.
    if (!token.empty() && (r.status == 403 || r.status == 409 || r.status == 400)) {
        // The server no longer knows the token: everything anew.
        return ChangesSince("");
    }
    if (r.status != 207)
        Fail(shared::ErrorKind::Io,
             "sync-collection of " + url_.toString() + " answered " + QString::number(r.status));
    const Multistatus m = ParseMultistatus(r.body, "sync-collection of " + url_.toString());
    listsync::Changes c;
    // Judged by the token of this very call, so after a retry the inner call reports a complete
    // list.
    c.complete = token.empty();
    c.token = m.syncToken.toStdString();
    const QString self = url_.path(QUrl::FullyEncoded);
    for (const DavResource& res : m.resources) {
        const QString path = PathOf(url_, res.href);
        if (path == self)
            continue;
        // In this report a member's own 404 means that it was removed. It has no ETag, so it must
        // be tested before the ETag is.
        if (res.status == 404)
            c.items.push_back({path.toStdString(), "", true});
        else if (!res.etag.isEmpty())
            c.items.push_back({path.toStdString(), res.etag.toStdString(), false});
    }
    return c;
}

// Sends all the hrefs in one request, so the caller sets the batch size. The result follows the
// server's order and can be shorter than the list asked for; match cards by href, not by position.
std::vector<listsync::ServerCard> CardDavBook::Fetch(const std::vector<std::string>& hrefs) {
    std::vector<listsync::ServerCard> cards;
    // Nothing to read, so no request is sent.
    if (hrefs.empty())
        return cards;
    QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<C:addressbook-multiget xmlns:D=\"DAV:\" "
                      "xmlns:C=\"urn:ietf:params:xml:ns:carddav\">"
                      "<D:prop><D:getetag/><C:address-data/></D:prop>";
    for (const std::string& h : hrefs)
        body += "<D:href>" + XmlEscaped(QString::fromStdString(h)) + "</D:href>";
    body += "</C:addressbook-multiget>";
    const DavResponse r = Send("REPORT", url_, body, {{"Depth", "1"}}, "addressbook-multiget");
    if (r.status != 207)
        Fail(shared::ErrorKind::Io, "addressbook-multiget of " + url_.toString() + " answered " +
                                        QString::number(r.status));
    for (const DavResource& res :
         ParseMultistatus(r.body, "addressbook-multiget of " + url_.toString()).resources) {
        // A card that is gone by now comes back with an error status or without data. It is left
        // out and does not fail the batch.
        if (res.addressData.isNull() || (res.status != 0 && res.status != 200))
            continue;
        cards.push_back({PathOf(url_, res.href).toStdString(), res.etag.toStdString(),
                         res.addressData.toStdString()});
    }
    return cards;
}

// Shared by the single writes. The condition header makes the server check and write in one step,
// so a change by another device in between is reported and not overwritten.
listsync::WriteResult CardDavBook::Write(const QByteArray& verb, const std::string& href,
                                         const QByteArray& condition, const QByteArray& value,
                                         const std::string& card) {
    DavClient::Headers headers = {{condition, value}};
    // Without this header the client would label the card as XML, its default for a body.
    if (verb == "PUT")
        headers.push_back({"Content-Type", "text/vcard; charset=utf-8"});
    const DavResponse r =
        Send(verb, At(href), QByteArray::fromStdString(card), headers, QString::fromUtf8(verb));
    return ResultOf(verb, href, r);
}

// For example, 201 and 204 are Done, 412 is Changed and 503 throws. Changed means that the
// condition failed: after If-Match the card has another ETag or is gone, after If-None-Match: *
// the href is already taken. The ETag stays empty when the server sent none.
listsync::WriteResult CardDavBook::ResultOf(const QByteArray& verb, const std::string& href,
                                            const DavResponse& r) const {
    listsync::WriteResult w;
    w.etag = r.etag.toStdString();
    if (r.status >= 200 && r.status <= 299)
        w.status = listsync::WriteStatus::Done;
    else if (r.status == 412)
        w.status = listsync::WriteStatus::Changed;
    else if (r.status == 404 || r.status == 410)
        w.status = listsync::WriteStatus::Missing;
    else if (r.status == 403 || r.status == 409 || r.status == 413 || r.status == 415 ||
             r.status == 400)
        w.status = listsync::WriteStatus::Refused;
    else
        Fail(shared::ErrorKind::Io, QString::fromUtf8(verb) + " of " + At(href).toString() +
                                        " answered " + QString::number(r.status));
    return w;
}

std::vector<listsync::WriteResult>
CardDavBook::CreateAll(const std::vector<std::pair<std::string, std::string>>& cards) {
    std::vector<DavClient::Request> requests;
    for (const auto& [href, card] : cards)
        requests.push_back(
            {"PUT",
             At(href),
             QByteArray::fromStdString(card),
             {{"If-None-Match", "*"}, {"Content-Type", "text/vcard; charset=utf-8"}}});
    // These requests go past Send(), which counts one at a time, so they are added here together.
    requests_ += static_cast<int>(requests.size());
    const std::vector<DavResponse> responses = client_.SendAll(requests);
    std::vector<listsync::WriteResult> results;
    // SendAll keeps the order of the requests, so response i belongs to card i.
    for (std::size_t i = 0; i < responses.size(); ++i)
        results.push_back(ResultOf("PUT", cards[i].first, responses[i]));
    return results;
}

listsync::WriteResult CardDavBook::Create(const std::string& href, const std::string& card) {
    return Write("PUT", href, "If-None-Match", "*", card);
}

listsync::WriteResult CardDavBook::Replace(const std::string& href, const std::string& etag,
                                           const std::string& card) {
    // The ETag must be the one of the version the new card was made from, else the check proves
    // nothing.
    return Write("PUT", href, "If-Match", QByteArray::fromStdString(etag), card);
}

listsync::WriteResult CardDavBook::Remove(const std::string& href, const std::string& etag) {
    return Write("DELETE", href, "If-Match", QByteArray::fromStdString(etag), "");
}

// Takes what follows the last colon: "urn:uuid:1234" in /book/ becomes "/book/1234.vcf". Without a
// colon rfind gives npos, which plus one is 0, so the whole uid is used. Encoding turns a "/" in
// the uid into "%2F", which keeps the card directly in the book.
std::string CardDavBook::NewHref(const std::string& uid) const {
    const QString name = QString::fromStdString(uid.substr(uid.rfind(':') + 1));
    return (url_.path(QUrl::FullyEncoded) + QUrl::toPercentEncoding(name) + ".vcf").toStdString();
}

} // namespace qln
