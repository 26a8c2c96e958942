/*
 * Turns the XML body of a WebDAV answer into a Multistatus in one forward pass. Read walks the
 * children of the root, Response fills one resource for each response element, and Propstat and
 * Props gather the properties inside it. Elements that these do not know are skipped whole, so a
 * server may add its own. An XML error makes the loops run out by themselves, and Read then turns
 * it into a shared::Error, so no half-read result gets out.
 */
#include "multistatus.h"

#include "shared/error.h"

#include <QXmlStreamReader>

namespace qln {

namespace {

const QString Dav = "DAV:";
const QString CardDav = "urn:ietf:params:xml:ns:carddav";

// The second word as a number: the example gives 404. A line of fewer than two words, or a second
// word that is no number, gives 0, which Propstat does not count as success.
int StatusOf(const QString& line) {
    // "HTTP/1.1 404 Not Found"
    const QStringList parts = line.trimmed().split(' ', Qt::SkipEmptyParts);
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

// The methods share one cursor, xml_. A method that reads an element is entered with the cursor on
// its start tag and must leave it on the matching end tag, or the caller's loop would lose its
// place among the siblings.
class Reader {
public:
    explicit Reader(const QByteArray& body) : xml_(body) {}

    Multistatus Read(const QString& what) {
        Multistatus out;
        bool sawRoot = false;
        if (xml_.readNextStartElement()) {
            if (!Is(Dav, "multistatus")) {
                // Raised as an XML error so that a foreign root, such as an HTML page, goes
                // through the same throw below and gets its line number.
                xml_.raiseError("the answer is no multistatus");
            } else {
                sawRoot = true;
                while (xml_.readNextStartElement()) {
                    if (Is(Dav, "response"))
                        out.resources.push_back(Response());
                    else if (Is(Dav, "sync-token"))
                        out.syncToken = xml_.readElementText().trimmed();
                    else
                        xml_.skipCurrentElement();
                }
            }
        }
        if (xml_.hasError() || !sawRoot)
            throw shared::Error(shared::ErrorKind::Corrupt,
                                ("the server's answer to " + what + " is not well-formed: " +
                                 (xml_.hasError() ? xml_.errorString() + " (line " +
                                                        QString::number(xml_.lineNumber()) + ")"
                                                  : QString("it is empty")))
                                    .toStdString());
        return out;
    }

private:
    bool Is(const QString& ns, const char* name) const {
        return xml_.namespaceUri() == ns && xml_.name() == QLatin1String(name);
    }

    DavResource Response() {
        DavResource r;
        while (xml_.readNextStartElement()) {
            if (Is(Dav, "href"))
                r.href = xml_.readElementText().trimmed();
            else if (Is(Dav, "status"))
                r.status = StatusOf(xml_.readElementText());
            else if (Is(Dav, "propstat"))
                Propstat(r);
            else
                xml_.skipCurrentElement();
        }
        return r;
    }

    // The properties of a propstat, kept only when its status is 2xx.
    void Propstat(DavResource& r) {
        // Collected apart from r because the status may come after the prop element. A propstat
        // without a status keeps 0 and is dropped like a 404 one.
        DavResource found;
        int status = 0;
        while (xml_.readNextStartElement()) {
            if (Is(Dav, "status"))
                status = StatusOf(xml_.readElementText());
            else if (Is(Dav, "prop"))
                Props(found);
            else
                xml_.skipCurrentElement();
        }
        if (status < 200 || status > 299)
            return;
        // Null means that this propstat did not carry the property, so a value from an earlier 2xx
        // propstat of the same response stays.
        if (!found.etag.isNull())
            r.etag = found.etag;
        if (!found.addressData.isNull())
            r.addressData = found.addressData;
        if (!found.displayName.isNull())
            r.displayName = found.displayName;
        r.collection = r.collection || found.collection;
        r.addressBook = r.addressBook || found.addressBook;
        if (!found.principal.isEmpty())
            r.principal = found.principal;
        r.homes += found.homes;
        r.reports += found.reports;
        r.versions += found.versions;
    }

    QStringList Hrefs() {
        QStringList hrefs;
        while (xml_.readNextStartElement()) {
            if (Is(Dav, "href"))
                hrefs << xml_.readElementText().trimmed();
            else
                xml_.skipCurrentElement();
        }
        return hrefs;
    }

    void Props(DavResource& r) {
        while (xml_.readNextStartElement()) {
            if (Is(Dav, "getetag")) {
                r.etag = xml_.readElementText().trimmed();
            } else if (Is(CardDav, "address-data")) {
                // Not trimmed, unlike the other texts: the white space belongs to the card.
                r.addressData = xml_.readElementText();
            } else if (Is(Dav, "displayname")) {
                r.displayName = xml_.readElementText().trimmed();
            } else if (Is(Dav, "resourcetype")) {
                while (xml_.readNextStartElement()) {
                    r.collection = r.collection || Is(Dav, "collection");
                    r.addressBook = r.addressBook || Is(CardDav, "addressbook");
                    // Without this the next readNextStartElement would meet the child's own end
                    // tag and end the loop, and an address book listed as collection and
                    // addressbook would get only the first flag.
                    xml_.skipCurrentElement();
                }
            } else if (Is(Dav, "current-user-principal")) {
                // The element may hold no href, for example unauthenticated; principal then stays
                // as it was.
                const QStringList h = Hrefs();
                if (!h.isEmpty())
                    r.principal = h.first();
            } else if (Is(CardDav, "addressbook-home-set")) {
                r.homes += Hrefs();
            } else if (Is(Dav, "supported-report-set")) {
                // supported-report / report / the report's element
                ReportNames(r.reports);
            } else if (Is(CardDav, "supported-address-data")) {
                while (xml_.readNextStartElement()) {
                    if (Is(CardDav, "address-data-type"))
                        r.versions << xml_.attributes().value("version").toString();
                    // The attribute has to be read before this, since an end tag has none. A type
                    // without a version adds an empty string.
                    xml_.skipCurrentElement();
                }
            } else {
                xml_.skipCurrentElement();
            }
        }
    }

    // Counts open elements, the set itself being 1. For supported-report, report, sync-collection
    // the depth goes 2, 3, 4 and back to 0, and only "sync-collection" is added.
    void ReportNames(QStringList& names) {
        int depth = 1;
        // atEnd is also true after an error, so a body that is cut off ends the loop too.
        while (depth > 0 && !xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement()) {
                ++depth;
                if (xml_.name() != QLatin1String("supported-report") &&
                    xml_.name() != QLatin1String("report"))
                    names << xml_.name().toString();
            } else if (xml_.isEndElement()) {
                --depth;
            }
        }
    }

    QXmlStreamReader xml_;
};

} // namespace

Multistatus ParseMultistatus(const QByteArray& body, const QString& what) {
    return Reader(body).Read(what);
}

} // namespace qln
