// An address book on a CardDAV server (RFC 6352) as the sync sees it:
// found from a server or account address (RFC 6764's /.well-known/carddav,
// current-user-principal, addressbook-home-set), its changes by
// sync-collection (RFC 6578) where the server offers it and else by a
// PROPFIND of the ETags, its cards read in addressbook-multiget batches, and
// written with If-None-Match: * or If-Match.
#pragma once

#include "carddav/davclient.h"
#include "sync/addressbook.h"

#include <QString>
#include <QUrl>

#include <vector>

namespace qln {

struct FoundBook {
    QUrl url;
    QString name;
    // It offers sync-collection; it takes vCard 4.0.
    bool syncCollection = false;
    bool v4 = false;
};

// The address of a collection as a sync state keeps it.
std::string CollectionAddress(const QUrl& url);

// The address books at an address: the collection itself when it is one,
// else those of the account it leads to.
std::vector<FoundBook> FindAddressBooks(DavClient& client, const QUrl& url);

class CardDavBook : public listsync::AddressBook {
public:
    CardDavBook(DavClient& client, const FoundBook& book);

    std::string Collection() const override;
    listsync::CardVersion Version() const override { return version_; }
    listsync::Changes ChangesSince(const std::string& token) override;
    std::vector<listsync::ServerCard> Fetch(const std::vector<std::string>& hrefs) override;
    listsync::WriteResult Create(const std::string& href, const std::string& card) override;
    std::vector<listsync::WriteResult>
    CreateAll(const std::vector<std::pair<std::string, std::string>>& cards) override;
    listsync::WriteResult Replace(const std::string& href, const std::string& etag,
                                  const std::string& card) override;
    listsync::WriteResult Remove(const std::string& href, const std::string& etag) override;
    std::string NewHref(const std::string& uid) const override;

    // Requests sent, for the tests and the benchmark.
    int Requests() const { return requests_; }

private:
    DavResponse Send(const QByteArray& verb, const QUrl& url, const QByteArray& body,
                     const DavClient::Headers& headers, const QString& what);
    listsync::Changes AllEtags();
    listsync::WriteResult ResultOf(const QByteArray& verb, const std::string& href,
                                   const DavResponse& r) const;
    listsync::WriteResult Write(const QByteArray& verb, const std::string& href,
                                const QByteArray& condition, const QByteArray& value,
                                const std::string& card);
    QUrl At(const std::string& href) const;

    DavClient& client_;
    QUrl url_;
    listsync::CardVersion version_ = listsync::CardVersion::V3;
    bool syncCollection_ = false;
    int requests_ = 0;
};

} // namespace qln
