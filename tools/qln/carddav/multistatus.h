// The answers of a WebDAV server that the sync reads: a 207 multistatus
// (RFC 4918) with the properties of CardDAV (RFC 6352) and the sync token of
// RFC 6578, read with Qt's XML stream reader.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace qln {

struct DavResource {
    QString href;
    // The response's own status (a removed card of sync-collection: 404);
    // 0 when it has only properties.
    int status = 0;
    // The properties found with a 2xx status.
    QString etag;
    QString addressData;
    QString displayName;
    bool collection = false;
    bool addressBook = false;
    QString principal;    // current-user-principal
    QStringList homes;    // addressbook-home-set
    QStringList reports;  // supported-report-set, local names
    QStringList versions; // supported-address-data, the versions
};

struct Multistatus {
    std::vector<DavResource> resources;
    QString syncToken;
};

// Throws shared::Error naming what when the body is not a well-formed
// multistatus.
Multistatus ParseMultistatus(const QByteArray& body, const QString& what);

} // namespace qln
