// qln print on Qt Gui: the list streamed once through the record scanner and
// laid out listing by listing onto the pages of a QPdfWriter, each page drawn
// as soon as it is full, so the memory stays the same whatever the list's
// size. Qt runs on the offscreen platform, which needs no display.
#include "print/directory.h"
#include "print/pdfdevice.h"

#include "commands.h"
#include "refusal.h"

#include "platform/files.h"
#include "shared/codepage.h"
#include "store/listformat.h"
#include "store/recordscanner.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qln {

namespace {

// The PDF's coordinates: 1200 dots an inch, so that text is placed by the
// fonts' own measures, not by those of a coarse grid.
constexpr int Resolution = 1200;
constexpr double Dots = Resolution / 72.0; // dots a point

const char* const FontFamily = "Liberation Sans";

// The measures of the page, in points.
constexpr double SideMargin = 36;
constexpr double TopMargin = 32;
constexpr double BottomMargin = 30;
constexpr double HeadHeight = 20; // the running head and its rule
constexpr double FootHeight = 16; // the page number
constexpr double Gutter = 14;     // between columns, with a rule in its middle
constexpr double Indent = 7;      // of a listing's second and later lines
constexpr double LeaderGap = 2.5; // between the leader and the texts it joins
constexpr double MinLeader = 8;   // the shortest leader beside a number
constexpr double DotPitch = 2.4;  // from one dot of a leader to the next
constexpr double EntryGap = 1.6;  // after each listing
constexpr double HeadingGap = 3;  // around a letter heading

// The faces are designed for three columns; with more they shrink with the
// columns' width, so that a name that fits beside its number there still
// does, but not below this share of their size.
constexpr int DesignColumns = 3;
constexpr double SmallestScale = 0.6;

QFont Font(double points, bool bold) {
    QFont font(QString::fromLatin1(FontFamily));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QString FromBytes(std::string_view bytes) {
    return QString::fromStdString(shared::CodePageToUtf8(bytes));
}

// Qt's own messages (a missing runtime folder, font fallbacks) are no
// concern of the tool's user.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg)
        std::fprintf(stderr, "qln: %s\n", text.toLocal8Bit().constData());
}

// The application object that Qt Gui's fonts need, on the offscreen platform
// whatever the environment asks for.
class OffscreenGui {
public:
    OffscreenGui() {
        qInstallMessageHandler(QuietMessages);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }

private:
    int argc_ = 1;
    char name_[4] = {'q', 'l', 'n', '\0'};
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

// The fonts of the directory with their measures on the PDF.
struct Face {
    Face(double points, bool bold, QPaintDevice* device)
        : font(Font(points, bold)), metrics(font, device) {}
    QFont font;
    QFontMetricsF metrics;
};

// The lines of a text that fit width (first) and then rest: broken after
// spaces where a line can end there, inside a word only where the word alone
// is wider.
QStringList Wrap(const QString& text, const QFontMetricsF& fm, double first, double rest) {
    QStringList lines;
    if (fm.horizontalAdvance(text) <= first) {
        lines << text;
        return lines;
    }
    double width = first;
    QString line;
    for (QString word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (fm.horizontalAdvance(candidate) <= width) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty()) {
            lines << line;
            width = rest;
            line.clear();
        }
        while (word.size() > 1 && fm.horizontalAdvance(word) > width) {
            qsizetype cut = word.size() - 1;
            while (cut > 1 && fm.horizontalAdvance(word.left(cut)) > width)
                --cut;
            lines << word.left(cut);
            word = word.mid(cut);
            width = rest;
        }
        line = word;
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

// One listing as the directory shows it.
struct Listing {
    QString name;
    QString phone;
    QString fax;
    QString detail; // the type and the address on one line
    QString initial;
};

const QString FaxCaption = QStringLiteral("Fax");

Listing ListingOf(const store::RecordFields& r) {
    Listing l;
    l.name = FromBytes(r.text[store::Name]);
    l.phone = FromBytes(r.text[store::Phone]);
    l.fax = FromBytes(r.text[store::Fax]);
    QString address = FromBytes(r.text[store::Address]);
    address.replace(QLatin1String("\r\n"), QLatin1String(", "));
    address.replace(QLatin1Char('\r'), QLatin1String(", "));
    address.replace(QLatin1Char('\n'), QLatin1String(", "));
    const QString type = FromBytes(r.text[store::Type]);
    l.detail = type.isEmpty() || address.isEmpty() ? type + address
                                                   : type + QString::fromUtf8(" \u00B7 ") + address;
    if (!l.name.isEmpty()) {
        const char32_t first = l.name.toUcs4().value(0);
        l.initial = QString::fromUcs4(&first, 1);
    }
    return l;
}

// The width of one of the columns of a page, in points.
double ColumnWidthPoints(double pageWidth, int columns) {
    return (pageWidth - 2 * SideMargin - (columns - 1) * Gutter) / columns;
}

// How much the faces of the listings shrink for the columns of a page.
double FaceScale(double pageWidth, int columns) {
    const double scale =
        ColumnWidthPoints(pageWidth, columns) / ColumnWidthPoints(pageWidth, DesignColumns);
    return std::clamp(scale, SmallestScale, 1.0);
}

// The date of the print, in words ("25 December 2026"): today's, or that of
// SOURCE_DATE_EPOCH where it is set, as for a build made again.
QString PrintDate() {
    QDate date = QDate::currentDate();
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch && *epoch) {
        char* end = nullptr;
        const long long seconds = std::strtoll(epoch, &end, 10);
        if (end && *end == '\0' && seconds >= 0)
            date = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).date();
    }
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    return QString::number(date.day()) + QLatin1Char(' ') +
           QString::fromLatin1(months[date.month() - 1]) + QLatin1Char(' ') +
           QString::number(date.year());
}

class Directory {
public:
    // title: the list's name and the date, at the head of each page.
    Directory(QPdfWriter& writer, QPainter& painter, int columns, const QString& title)
        : writer_(writer), painter_(painter), columns_(columns),
          scale_(FaceScale(writer.pageLayout().fullRectPoints().width(), columns)),
          name_(8.5 * scale_, true, &writer), number_(8.5 * scale_, false, &writer),
          detail_(7 * scale_, false, &writer), heading_(18 * scale_, true, &writer),
          head_(9, true, &writer), title_(9, false, &writer), foot_(8, false, &writer),
          headTitle_(title) {
        const QSizeF page = writer.pageLayout().fullRectPoints().size();
        pageWidth_ = page.width() * Dots;
        pageHeight_ = page.height() * Dots;
        bodyTop_ = (TopMargin + HeadHeight) * Dots;
        bodyBottom_ = pageHeight_ - (BottomMargin + FootHeight) * Dots;
        columnWidth_ = ColumnWidthPoints(page.width(), columns_) * Dots;
        y_ = bodyTop_;
        leader_ = QPen(Qt::black);
        leader_.setWidthF(Measure(0.75));
        leader_.setCapStyle(Qt::RoundCap);
        // A dash of no length is a dot: the pattern counts in pen widths.
        leader_.setDashPattern({0.001, Measure(DotPitch) / leader_.widthF()});
    }

    void Add(const Listing& l) {
        Layout(l);
        const bool heading = l.initial != initial_;
        const double headingHeight =
            heading ? heading_.metrics.height() + 2 * Measure(HeadingGap) : 0.0;
        if (y_ > bodyTop_ && y_ + headingHeight + entryHeight_ > bodyBottom_)
            NextColumn();
        if (heading) {
            DrawHeading(l.initial);
            initial_ = l.initial;
        }
        DrawEntry(l);
        if (pageFirst_.isEmpty())
            pageFirst_ = l.name;
        pageLast_ = l.name;
    }

    // Draws the last page's head and foot; returns the number of pages.
    int Finish() {
        FinishPage();
        return page_;
    }

private:
    // A measure of the listings, in points of the design, on the PDF: it
    // shrinks with their faces.
    double Measure(double points) const { return points * scale_ * Dots; }

    double ColumnLeft() const {
        return SideMargin * Dots + column_ * (columnWidth_ + Gutter * Dots);
    }

    // The lines of a listing and their height, for the room it needs. A name
    // too long to stand beside its number takes the column's width, its
    // later lines indented, and the number follows on its last line, or on
    // a line of its own where it does not fit there.
    void Layout(const Listing& l) {
        phoneWidth_ = l.phone.isEmpty() ? 0 : number_.metrics.horizontalAdvance(l.phone);
        const double beside = phoneWidth_ + Measure(MinLeader + 2 * LeaderGap);
        const double indented = columnWidth_ - Measure(Indent);
        nameLines_ = Wrap(l.name, name_.metrics,
                          l.phone.isEmpty() ? columnWidth_ : columnWidth_ - beside, indented);
        if (nameLines_.size() > 1 || l.phone.isEmpty())
            nameLines_ = Wrap(l.name, name_.metrics, columnWidth_, indented);
        numberLine_ = false;
        if (!l.phone.isEmpty()) {
            const double last = name_.metrics.horizontalAdvance(nameLines_.back()) +
                                (nameLines_.size() > 1 ? Measure(Indent) : 0);
            numberLine_ = last + beside > columnWidth_;
        }
        detailLines_.clear();
        if (!l.detail.isEmpty())
            detailLines_ = Wrap(l.detail, detail_.metrics, indented, indented);
        const int faxLines = l.fax.isEmpty() ? 0 : 1;
        entryHeight_ =
            (nameLines_.size() + (numberLine_ ? 1 : 0) + faxLines) * name_.metrics.lineSpacing() +
            detailLines_.size() * detail_.metrics.lineSpacing() + Measure(EntryGap);
    }

    void DrawHeading(const QString& initial) {
        const double left = ColumnLeft();
        y_ += Measure(HeadingGap);
        painter_.setFont(heading_.font);
        painter_.drawText(QPointF(left, y_ + heading_.metrics.ascent()), initial);
        y_ += heading_.metrics.height();
        painter_.setPen(QPen(Qt::black, 0.5 * Dots));
        painter_.drawLine(QPointF(left, y_), QPointF(left + columnWidth_, y_));
        y_ += Measure(HeadingGap);
    }

    void DrawEntry(const Listing& l) {
        const double left = ColumnLeft();
        painter_.setPen(Qt::black);
        painter_.setFont(name_.font);
        double baseline = y_ + name_.metrics.ascent();
        double end = left;
        for (qsizetype k = 0; k < nameLines_.size(); ++k) {
            if (k > 0)
                baseline += name_.metrics.lineSpacing();
            const double x = k == 0 ? left : left + Measure(Indent);
            painter_.drawText(QPointF(x, baseline), nameLines_[k]);
            end = x + name_.metrics.horizontalAdvance(nameLines_[k]);
        }
        if (!l.phone.isEmpty()) {
            if (numberLine_) {
                baseline += name_.metrics.lineSpacing();
                end = left + Measure(Indent);
            }
            DrawNumber(l.phone, end, baseline);
        }
        // The fax on a line of its own, its caption indented, its number
        // aligned with the phone's.
        if (!l.fax.isEmpty()) {
            baseline += name_.metrics.lineSpacing();
            painter_.setFont(number_.font);
            painter_.drawText(QPointF(left + Measure(Indent), baseline), FaxCaption);
            DrawNumber(l.fax,
                       left + Measure(Indent) + number_.metrics.horizontalAdvance(FaxCaption),
                       baseline);
        }
        y_ = baseline + name_.metrics.descent();
        if (!detailLines_.isEmpty()) {
            painter_.setFont(detail_.font);
            double line = y_ + detail_.metrics.leading() + detail_.metrics.ascent();
            for (const QString& text : detailLines_) {
                painter_.drawText(QPointF(left + Measure(Indent), line), text);
                line += detail_.metrics.lineSpacing();
            }
            y_ = line - detail_.metrics.lineSpacing() + detail_.metrics.descent();
        }
        y_ += Measure(EntryGap);
    }

    // A number at the right of the column, with a dotted leader from end.
    void DrawNumber(const QString& number, double end, double baseline) {
        const double left = ColumnLeft();
        const double numberLeft = left + columnWidth_ - number_.metrics.horizontalAdvance(number);
        painter_.setFont(number_.font);
        painter_.drawText(QPointF(numberLeft, baseline), number);
        // The dots stand on a grid of the column, so that the leaders of
        // one column line up.
        const double pitch = Measure(DotPitch);
        const double from = left + std::ceil((end + Measure(LeaderGap) - left) / pitch) * pitch;
        const double to = numberLeft - Measure(LeaderGap);
        if (to > from) {
            painter_.setPen(leader_);
            painter_.drawLine(QPointF(from, baseline), QPointF(to, baseline));
            painter_.setPen(Qt::black);
        }
    }

    void NextColumn() {
        if (++column_ < columns_) {
            y_ = bodyTop_;
            return;
        }
        FinishPage();
        writer_.newPage();
        ++page_;
        column_ = 0;
        y_ = bodyTop_;
        pageFirst_.clear();
        pageLast_.clear();
    }

    // The running head (the page's first name at the left, its last at the
    // right, the list's name and the date between them), the rules between
    // the columns and the page number.
    void FinishPage() {
        const double left = SideMargin * Dots;
        const double right = pageWidth_ - SideMargin * Dots;
        const double gap = 12 * Dots;
        const double headBase = TopMargin * Dots + head_.metrics.ascent();
        painter_.setPen(Qt::black);
        // The title takes at most a third of the width; the names share the
        // rest.
        const QString middle =
            title_.metrics.elidedText(headTitle_, Qt::ElideMiddle, (right - left) / 3);
        const double middleWidth = title_.metrics.horizontalAdvance(middle);
        painter_.setFont(title_.font);
        painter_.drawText(QPointF((pageWidth_ - middleWidth) / 2, headBase), middle);
        const double side = (right - left - middleWidth) / 2 - gap;
        painter_.setFont(head_.font);
        if (!pageFirst_.isEmpty()) {
            const QString first = head_.metrics.elidedText(pageFirst_, Qt::ElideRight, side);
            const QString last = head_.metrics.elidedText(pageLast_, Qt::ElideRight, side);
            painter_.drawText(QPointF(left, headBase), first);
            painter_.drawText(QPointF(right - head_.metrics.horizontalAdvance(last), headBase),
                              last);
        }
        const double rule = headBase + head_.metrics.descent() + 3 * Dots;
        painter_.setPen(QPen(Qt::black, 0.75 * Dots));
        painter_.drawLine(QPointF(left, rule), QPointF(right, rule));
        painter_.setPen(QPen(Qt::black, 0.4 * Dots));
        for (int c = 1; c < columns_; ++c) {
            const double x = left + c * (columnWidth_ + Gutter * Dots) - Gutter * Dots / 2;
            painter_.drawLine(QPointF(x, bodyTop_), QPointF(x, bodyBottom_));
        }
        painter_.setPen(Qt::black);
        painter_.setFont(foot_.font);
        const QString number = QString::number(page_);
        painter_.drawText(QPointF((pageWidth_ - foot_.metrics.horizontalAdvance(number)) / 2,
                                  pageHeight_ - BottomMargin * Dots),
                          number);
    }

    QPdfWriter& writer_;
    QPainter& painter_;
    const int columns_;
    const double scale_;
    Face name_, number_, detail_, heading_, head_, title_, foot_;
    const QString headTitle_;
    QPen leader_;
    double pageWidth_ = 0, pageHeight_ = 0;
    double bodyTop_ = 0, bodyBottom_ = 0;
    double columnWidth_ = 0;

    int page_ = 1;
    int column_ = 0;
    double y_ = 0;
    QString initial_;
    QString pageFirst_, pageLast_;

    // The listing being placed.
    QStringList nameLines_, detailLines_;
    bool numberLine_ = false; // the number on a line of its own
    double phoneWidth_ = 0;
    double entryHeight_ = 0;
};

} // namespace

int PrintDirectory(const std::string& file, const std::string& pdf, const PrintOptions& options) {
    const int32_t count = CountListings(file);
    if (platform::SameFile(file, pdf))
        throw Refusal(shared::CodePageToUtf8(pdf) + ": that is the list itself");
    platform::OpenFile list(file, platform::OpenFile::Mode::Read);
    platform::FileReplacement out(pdf);
    PdfDevice device(out);
    device.open(QIODevice::WriteOnly);
    OffscreenGui gui;
    int pages = 0;
    {
        QPdfWriter writer(&device);
        writer.setResolution(Resolution);
        writer.setPageSize(
            QPageSize(options.paper == Paper::A4 ? QPageSize::A4 : QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setCreator(QStringLiteral("qln (Quillon)"));
        // The list's name: its file's without the extension, as Install New
        // List names a list it is given.
        QString name = FromBytes(file.substr(file.rfind('/') + 1));
        if (name.endsWith(QLatin1String(".qln"), Qt::CaseInsensitive) && name.size() > 4)
            name.chop(4);
        writer.setTitle(name);
        QPainter painter;
        if (!painter.begin(&writer))
            throw Refusal(shared::CodePageToUtf8(pdf) + ": the PDF cannot be begun");
        Directory directory(writer, painter, options.columns,
                            name + QString::fromUtf8(" \u00B7 ") + PrintDate());
        store::ReadStats stats;
        store::RecordScanner(list, stats)
            .EachFields(0, count,
                        store::FieldBit(store::Name) | store::FieldBit(store::Type) |
                            store::FieldBit(store::Phone) | store::FieldBit(store::Fax) |
                            store::FieldBit(store::Address),
                        [&](const store::RecordFields& r) {
                            directory.Add(ListingOf(r));
                            return true;
                        });
        pages = directory.Finish();
        painter.end();
    }
    device.Finish();
    device.close();
    out.Commit();
    // The PDF is there: a failure from here on (its count to standard
    // output) may not say that nothing was written.
    MarkChanged();
    return pages;
}

} // namespace qln
