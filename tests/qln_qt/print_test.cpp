// qln print read back from the PDF it writes: its text in order with
// pdftotext, its pages and their size with pdfinfo, and one page drawn by
// pdftoppm against a checked-in picture (Debian's poppler-utils).
#include "store/listformat.h"
#include "support/listimage.h"
#include "support/process.h"
#include "support/tempdir.h"

#include <QDate>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using testsupport::ProcessOutcome;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

const std::vector<std::string> Western = {"LC_ALL=C", "LC_CTYPE=", "LANG="};
// The date of the print, fixed as for a build made again: 22 December 2026.
const std::vector<std::string> Dated = {"LC_ALL=C",
                                        "LC_CTYPE=", "LANG=", "SOURCE_DATE_EPOCH=1797940800"};
const std::string PrintedOn = "22 December 2026";

ProcessOutcome Qln(const std::vector<std::string>& args,
                   const std::vector<std::string>& env = Western) {
    std::vector<std::string> argv = {QLN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProgram(argv, env);
}

bool HavePoppler() {
    for (const char* tool : {"pdftotext", "pdfinfo", "pdftoppm"})
        if (testsupport::FindOnPath(tool).empty())
            return false;
    return true;
}

#define REQUIRE_POPPLER()                                                                          \
    if (!HavePoppler())                                                                            \
    GTEST_SKIP() << "pdftotext, pdfinfo and pdftoppm are not installed (Debian package "           \
                    "poppler-utils)"

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

struct Word {
    double left, top, right, bottom;
    std::string text;
};

std::string Attribute(const std::string& tag, const std::string& name) {
    const std::size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + name.size() + 3;
    return tag.substr(from, tag.find('"', from) - from);
}

std::string Unescaped(std::string s) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, text] : entities)
        for (std::size_t at = s.find(entity); at != std::string::npos; at = s.find(entity, at + 1))
            s.replace(at, std::strlen(entity), text);
    return s;
}

// The words of each page with their boxes, as pdftotext -bbox finds them.
std::vector<std::vector<Word>> WordsOfPages(const std::string& pdf) {
    const ProcessOutcome o =
        testsupport::RunProgram({"pdftotext", "-bbox", "-enc", "UTF-8", pdf, "-"});
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<std::vector<Word>> pages;
    for (const std::string& line : Lines(o.out)) {
        const std::size_t open = line.find('<');
        if (line.compare(open, 6, "<page ") == 0) {
            pages.emplace_back();
        } else if (line.compare(open, 6, "<word ") == 0 && !pages.empty()) {
            const std::size_t end = line.find('>', open);
            const std::string tag = line.substr(open, end - open);
            pages.back().push_back(
                {std::stod(Attribute(tag, "xMin")), std::stod(Attribute(tag, "yMin")),
                 std::stod(Attribute(tag, "xMax")), std::stod(Attribute(tag, "yMax")),
                 Unescaped(line.substr(end + 1, line.find("</word>") - end - 1))});
        }
    }
    return pages;
}

// A page's text as a reader reads it: the head (the words at the top), then
// each column from top to bottom, then the foot (the words at the bottom),
// a line each row of words. The columns share the width between the text's
// leftmost and rightmost ends.
std::vector<std::string> ReadingOrder(const std::vector<Word>& words, int columns) {
    if (words.empty())
        return {};
    double top = words[0].bottom, bottom = words[0].bottom;
    double left = words[0].left, right = words[0].right;
    for (const Word& w : words) {
        top = std::min(top, w.bottom);
        bottom = std::max(bottom, w.bottom);
        left = std::min(left, w.left);
        right = std::max(right, w.right);
    }
    // (band, column, baseline) -> the words of one row, by their left edges
    std::map<std::tuple<int, int, long>, std::map<double, std::string>> rows;
    for (const Word& w : words) {
        const int band = std::abs(w.bottom - top) < 0.5      ? 0
                         : std::abs(w.bottom - bottom) < 0.5 ? 2
                                                             : 1;
        const int column =
            band == 1 ? std::min(columns - 1, int((w.left - left) / ((right - left) / columns)))
                      : 0;
        rows[{band, column, std::lround(w.bottom * 10)}][w.left] = w.text;
    }
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        std::string line;
        for (const auto& word : row.second)
            line += (line.empty() ? "" : " ") + word.second;
        lines.push_back(line);
    }
    return lines;
}

// One value of pdfinfo ("Pages", "Page size").
std::string Info(const std::string& pdf, const std::string& key) {
    const ProcessOutcome o = testsupport::RunProgram({"pdfinfo", pdf});
    EXPECT_EQ(o.status, 0) << o.err;
    for (const std::string& line : Lines(o.out))
        if (line.rfind(key + ":", 0) == 0)
            return line.substr(line.find_first_not_of(' ', key.size() + 1));
    return "";
}

// The pages qln says it wrote: "12 pages".
int PagesSaid(const ProcessOutcome& o) {
    return std::atoi(o.out.c_str());
}

struct Entry {
    std::string name, type, phone, address, fax;
};

// Names in order under several initials, some without a number, a type or
// an address.
std::vector<Entry> Directory(int n) {
    const char* const stems[] = {"ABBOTT", "ADAMS",  "BAKER", "BROWN",  "CLARK", "DAVIS",
                                 "EVANS",  "MILLER", "SMITH", "TAYLOR", "YOUNG", "ZIMMER"};
    std::vector<Entry> entries;
    for (int i = 0; i < n; ++i) {
        const int stem = i * 12 / n;
        char name[64], phone[16];
        std::snprintf(name, sizeof name, "%s, %c%c%c", stems[stem], 'A' + (i / 100) % 26,
                      'A' + (i / 10) % 10, 'A' + i % 10);
        std::snprintf(phone, sizeof phone, "555-%04d", i);
        char fax[16];
        std::snprintf(fax, sizeof fax, "555-9%03d", i % 1000);
        Entry e{name, i % 3 ? "RESIDENT" : "", i % 7 ? phone : "",
                i % 5 ? std::to_string(i + 1) + " Long Road\r\nSpringfield" : "", i % 4 ? "" : fax};
        entries.push_back(e);
    }
    return entries;
}

std::string ListImage(const std::vector<Entry>& entries) {
    std::vector<store::ListingFields> listings;
    for (const Entry& e : entries) {
        store::ListingFields f;
        f.values[store::Name] = e.name;
        f.values[store::Type] = e.type;
        f.values[store::Phone] = e.phone;
        f.values[store::Address] = e.address;
        f.values[store::Fax] = e.fax;
        listings.push_back(f);
    }
    return testsupport::ListingsImage(listings);
}

// The line below a listing's name: its type and address.
std::string Detail(const Entry& e) {
    std::string address = e.address;
    const std::size_t crlf = address.find("\r\n");
    if (crlf != std::string::npos)
        address.replace(crlf, 2, ", ");
    if (e.type.empty() || address.empty())
        return e.type + address;
    return e.type + " \xC2\xB7 " + address;
}

TEST(QlnPrint, TheTextReadsInTheListsOrderWithHeadsHeadingsAndPageNumbers) {
    REQUIRE_POPPLER();
    const std::vector<Entry> entries = Directory(400);
    TempDir dir;
    WriteBytes(dir.File("l.qln"), ListImage(entries));
    const ProcessOutcome o = Qln({"print", dir.File("l.qln"), dir.File("d.pdf")}, Dated);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const int pages = PagesSaid(o);
    EXPECT_EQ(o.out, std::to_string(pages) + " pages\n");
    EXPECT_GE(pages, 3);
    EXPECT_EQ(Info(dir.File("d.pdf"), "Pages"), std::to_string(pages));
    EXPECT_EQ(Info(dir.File("d.pdf"), "Page size"), "595 x 842 pts (A4)");

    const std::vector<std::vector<Word>> words = WordsOfPages(dir.File("d.pdf"));
    ASSERT_EQ(words.size(), static_cast<std::size_t>(pages));
    std::size_t next = 0; // the next listing to find
    std::string initial;
    for (std::size_t p = 0; p < words.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const std::vector<std::string> lines = ReadingOrder(words[p], 3);
        ASSERT_GE(lines.size(), 3u);
        const std::size_t first = next;
        for (std::size_t k = 1; k + 1 < lines.size(); ++k) {
            ASSERT_LT(next, entries.size()) << lines[k];
            const Entry& e = entries[next];
            if (e.name.substr(0, 1) != initial) {
                // A new initial begins under its letter.
                EXPECT_EQ(lines[k], e.name.substr(0, 1));
                initial = e.name.substr(0, 1);
                continue;
            }
            // The name, and its number at the same height; the fax on the
            // line below where there is one.
            ASSERT_EQ(lines[k], e.phone.empty() ? e.name : e.name + " " + e.phone);
            if (!e.fax.empty()) {
                EXPECT_EQ(lines.at(++k), "Fax " + e.fax);
            }
            if (!Detail(e).empty()) {
                EXPECT_EQ(lines.at(++k), Detail(e));
            }
            ++next;
        }
        ASSERT_GT(next, first);
        // The head: the page's first and last names with the list's name and
        // the date between them; the foot: its number.
        EXPECT_EQ(lines.front(),
                  entries[first].name + " l \xC2\xB7 " + PrintedOn + " " + entries[next - 1].name);
        EXPECT_EQ(lines.back(), std::to_string(p + 1));
    }
    EXPECT_EQ(next, entries.size());
}

// The PDF is titled with the list's name; its pages are dated today unless
// SOURCE_DATE_EPOCH says another day.
TEST(QlnPrint, TheListsNameTitlesThePdfAndTheDateHeadsItsPages) {
    REQUIRE_POPPLER();
    TempDir dir;
    WriteBytes(dir.File("Business Contacts.qln"), ListImage(Directory(5)));
    const QString before = QDate::currentDate().toString(QStringLiteral("d MMMM yyyy"));
    ProcessOutcome o = Qln({"print", dir.File("Business Contacts.qln"), dir.File("d.pdf")});
    const QString after = QDate::currentDate().toString(QStringLiteral("d MMMM yyyy"));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Info(dir.File("d.pdf"), "Title"), "Business Contacts");
    std::string head;
    const std::vector<std::vector<Word>> words = WordsOfPages(dir.File("d.pdf"));
    ASSERT_EQ(words.size(), 1u);
    head = ReadingOrder(words[0], 3).front();
    const std::string title = "Business Contacts \xC2\xB7 ";
    EXPECT_TRUE(head.find(title + before.toStdString()) != std::string::npos ||
                head.find(title + after.toStdString()) != std::string::npos)
        << head;
}

// With more columns the faces shrink with the columns, so that a name that
// stands beside its number in three still does in four; where even the
// smallest face leaves too little room, the name takes the column's width.
TEST(QlnPrint, MoreColumnsShrinkTheFaceSoANameFitsBesideItsNumber) {
    REQUIRE_POPPLER();
    TempDir dir;
    std::vector<store::ListingFields> listings = {
        testsupport::Listing("ABBOTT, ANNABELLE", "555-0101")};
    WriteBytes(dir.File("l.qln"), testsupport::ListingsImage(listings));
    struct Seen {
        bool oneLine;
        double height; // of the name's first word
    };
    auto print = [&](int columns) {
        const ProcessOutcome o = Qln(
            {"print", dir.File("l.qln"), dir.File("d.pdf"), "--columns", std::to_string(columns)});
        EXPECT_EQ(o.status, 0) << o.err;
        const std::vector<std::vector<Word>> pages = WordsOfPages(dir.File("d.pdf"));
        Seen seen{false, 0};
        const Word* name = nullptr;
        const Word* number = nullptr;
        for (const Word& w : pages.at(0)) {
            // The listing's, not the head's, which holds the name too.
            if (w.text == "ANNABELLE" && (!name || w.top > name->top))
                name = &w;
            if (w.text == "555-0101")
                number = &w;
        }
        EXPECT_TRUE(name && number) << columns << " columns";
        if (name && number) {
            seen.oneLine = std::abs(name->bottom - number->bottom) < 0.5;
            seen.height = name->bottom - name->top;
        }
        return seen;
    };
    const Seen three = print(3), four = print(4), six = print(6);
    EXPECT_TRUE(three.oneLine);
    EXPECT_TRUE(four.oneLine);
    EXPECT_LT(four.height, three.height * 0.9);
    EXPECT_FALSE(six.oneLine);
    EXPECT_LT(six.height, four.height);
}

TEST(QlnPrint, PaperAndColumnsShapeThePages) {
    REQUIRE_POPPLER();
    TempDir dir;
    WriteBytes(dir.File("l.qln"), ListImage(Directory(400)));
    struct Case {
        std::vector<std::string> options;
        std::string size;
    };
    const Case cases[] = {
        {{}, "595 x 842 pts (A4)"},
        {{"--paper", "letter"}, "612 x 792 pts (letter)"},
        {{"--columns", "1"}, "595 x 842 pts (A4)"},
        {{"--columns=6", "--paper=a4"}, "595 x 842 pts (A4)"},
    };
    std::vector<int> pages;
    for (const Case& c : cases) {
        std::vector<std::string> args = {"print", dir.File("l.qln"), dir.File("d.pdf")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProcessOutcome o = Qln(args);
        ASSERT_EQ(o.status, 0) << o.err;
        pages.push_back(PagesSaid(o));
        EXPECT_EQ(Info(dir.File("d.pdf"), "Pages"), std::to_string(pages.back()));
        EXPECT_EQ(Info(dir.File("d.pdf"), "Page size"), c.size);
    }
    // One column holds a third of three.
    EXPECT_GE(pages[2], 3 * pages[0] - 2);
    EXPECT_GT(pages[3], 0);
}

// A list of hard cases, in name order: a name that wraps, listings without
// a number, a type or an address, listings with a fax, letters beyond
// ASCII. The picture is its first page, drawn with: SOURCE_DATE_EPOCH=1797940800
// qln print l.qln d.pdf; pdftoppm -r 50 -gray -png -f 1 -l 1 d.pdf page
std::vector<store::ListingFields> PictureList() {
    std::vector<store::ListingFields> listings;
    auto add = [&](const std::string& name, const std::string& type, const std::string& phone,
                   const std::string& address) {
        store::ListingFields f;
        f.values[store::Name] = name;
        f.values[store::Type] = type;
        f.values[store::Phone] = phone;
        f.values[store::Address] = address;
        listings.push_back(f);
    };
    add("ABBOTT, ANN", "RESIDENT", "555-0100", "1 High St\r\nSpringfield");
    add("ACME PLUMBING AND HEATING, EMERGENCY LINE", "PLUMBER", "555-0101",
        "Unit 4, Riverside Trading Estate\r\nSpringfield");
    listings.back().values[store::Fax] = "555-0191";
    add("ADAMS, JOHN", "", "555-0102", "");
    add("BAKER, BEN", "BAKERY", "", "2 Mill Lane");
    const char* const surnames[] = {"CLARK", "DAVIS", "EVANS", "MILLER", "SMITH"};
    const char* const given[] = {"ADA",  "ALAN", "ANN", "BEN", "CARL", "DORA", "EVE", "FRED",
                                 "GUS",  "HAL",  "IDA", "JOE", "KAY",  "LEO",  "MAX", "NED",
                                 "OLGA", "PAT",  "ROY", "SUE", "TED",  "UMA",  "VIC", "WES"};
    int n = 0;
    for (const char* surname : surnames)
        for (const char* g : given) {
            char phone[16];
            std::snprintf(phone, sizeof phone, "555-%04d", 200 + 37 * n % 9000);
            add(std::string(surname) + ", " + g, n % 3 ? "RESIDENT" : "", phone,
                n % 4 ? std::to_string(n % 90 + 1) + " Long Road\r\nSpringfield" : "");
            ++n;
        }
    add("ZIMMER, ZED", "", "", "");
    add("\xC5NGSTR\xD6M, ZO\xCB", "", "555-0103", "Storgatan 5");
    add("\xC9MILE, ZOLA", "AUTHOR", "555-0900", "Rue 1\r\nParis");
    return listings;
}

TEST(QlnPrint, APageDrawsAsItsPicture) {
    REQUIRE_POPPLER();
    TempDir dir;
    WriteBytes(dir.File("l.qln"), testsupport::ListingsImage(PictureList()));
    ProcessOutcome o = Qln({"print", dir.File("l.qln"), dir.File("d.pdf")}, Dated);
    ASSERT_EQ(o.status, 0) << o.err;
    o = testsupport::RunProgram({"pdftoppm", "-r", "50", "-gray", "-png", "-f", "1", "-l", "1",
                                 dir.File("d.pdf"), dir.File("page")});
    ASSERT_EQ(o.status, 0) << o.err;
    std::vector<std::string> made = dir.Entries();
    std::string png;
    for (const std::string& f : made)
        if (f.rfind("page", 0) == 0)
            png = dir.File(f);
    ASSERT_FALSE(png.empty());
    const QImage page =
        QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_Grayscale8);
    const QImage reference =
        QImage(QStringLiteral(QLN_PRINT_REFERENCE)).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(reference.isNull()) << QLN_PRINT_REFERENCE;
    ASSERT_EQ(page.size(), reference.size());
    // Alike but for the smoothing of edges: few pixels apart by more than a
    // quarter of the grey scale, and little apart on the whole.
    long far = 0;
    double total = 0;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* a = page.constScanLine(y);
        const uchar* b = reference.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            const int d = std::abs(int(a[x]) - int(b[x]));
            total += d;
            far += d > 64;
        }
    }
    const double pixels = double(page.width()) * page.height();
    EXPECT_LT(far / pixels, 0.002) << far << " pixels differ";
    EXPECT_LT(total / pixels, 1.0);
    // The page is no blank: the picture's ink is there.
    long ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            ink += page.constScanLine(y)[x] < 128;
    EXPECT_GT(ink / pixels, 0.02);
}

// Whatever falls at a column's foot, the words of a page keep apart and stay
// above the page's number: a name long enough to wrap, with a number of 20
// characters, and the heading of a new initial, each at every place near the
// foot of the first column in turn.
TEST(QlnPrint, NoWordOverlapsAnotherAndAllLieAboveThePagesFoot) {
    REQUIRE_POPPLER();
    TempDir dir;
    for (int before = 54; before <= 68; ++before) {
        SCOPED_TRACE(std::to_string(before) + " listings before");
        std::vector<store::ListingFields> listings;
        for (int i = 0; i < before; ++i) {
            char name[32], phone[16];
            std::snprintf(name, sizeof name, "ADAMS, %03d", i);
            std::snprintf(phone, sizeof phone, "555-%04d", i);
            listings.push_back(testsupport::ListingOf({name, "", phone}));
        }
        // Names that wrap: the number beside the last line, or on one of its
        // own where it does not fit there.
        listings.push_back(testsupport::ListingOf(
            {"ALPHA PLUMBING AND HEATING, EMERGENCY LN", "PLUMBER", "(555) 123-4567 x1234", "",
             "Unit 4, Riverside Trading Estate\r\nSpringfield"}));
        listings.push_back(testsupport::ListingOf(
            {"ALPHAPLUMBINGHEATING, EMERGENCYWATERWORK", "", "(555) 123-4567 x1234"}));
        for (const char* name : {"BAKER, ANN", "BAKER, BEN", "BROWN, CY"})
            listings.push_back(testsupport::ListingOf({name, "RESIDENT", "555-0001"}));
        WriteBytes(dir.File("l.qln"), testsupport::ListingsImage(listings));
        const ProcessOutcome o = Qln({"print", dir.File("l.qln"), dir.File("d.pdf")});
        ASSERT_EQ(o.status, 0) << o.err;
        const std::vector<std::vector<Word>> pages = WordsOfPages(dir.File("d.pdf"));
        for (std::size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            const std::vector<Word>& words = pages[p];
            // The foot: the page's number, below every other word.
            const Word* foot = nullptr;
            for (const Word& w : words)
                if (w.text == std::to_string(p + 1) && (!foot || w.top > foot->top))
                    foot = &w;
            ASSERT_NE(foot, nullptr);
            EXPECT_LE(foot->bottom, 842.0);
            for (std::size_t i = 0; i < words.size(); ++i) {
                const Word& a = words[i];
                if (&a != foot) {
                    EXPECT_LE(a.bottom, foot->top) << a.text << " lies in or below the foot";
                }
                for (std::size_t j = i + 1; j < words.size(); ++j) {
                    const Word& b = words[j];
                    const double across = std::min(a.right, b.right) - std::max(a.left, b.left);
                    const double down = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
                    EXPECT_FALSE(across > 0.05 && down > 0.05)
                        << "\"" << a.text << "\" (" << a.left << ", " << a.top << ", " << a.right
                        << ", " << a.bottom << ") overlaps \"" << b.text << "\" (" << b.left << ", "
                        << b.top << ", " << b.right << ", " << b.bottom << ")";
                }
            }
        }
    }
}

TEST(QlnPrint, WritesThePdfWholeOrLeavesWhatWasThere) {
    REQUIRE_POPPLER();
    TempDir dir;
    const std::string list = dir.File("l.qln");
    const std::string pdf = dir.File("d.pdf");
    const std::string image = ListImage(Directory(30));
    WriteBytes(list, image);
    WriteBytes(pdf, "an older file");

    // Without a display, whatever platform the environment asks for.
    ProcessOutcome o = Qln({"print", list, pdf},
                           {"LC_ALL=C", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "1 page\n");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(ReadBytes(pdf).substr(0, 5), "%PDF-");
    EXPECT_EQ(ReadBytes(list), image);
    const std::string printed = ReadBytes(pdf);

    struct Case {
        std::vector<std::string> args;
        std::string errPart;
    };
    const Case cases[] = {
        {{"print", list, list}, ": that is the list itself"},
        {{"print", dir.File("missing.qln"), pdf}, "no such list file"},
        {{"print", dir.File("short.qln"), pdf}, "not a list file"},
        {{"print", list, dir.File("no/such/folder/d.pdf")}, "qln: "},
        {{"print", list, dir.Path()}, "qln: "},
    };
    WriteBytes(dir.File("short.qln"), "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        o = Qln(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(c.errPart), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
        EXPECT_EQ(ReadBytes(list), image);
        EXPECT_EQ(ReadBytes(pdf), printed);
    }
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"d.pdf", "l.qln", "short.qln"}))
        << "no scratch file";

    // The count that cannot be written comes after the PDF is in place.
    WriteBytes(pdf, "an older file");
    o = testsupport::RunProgram(
        {"sh", "-c", "exec \"$0\" print \"$1\" \"$2\" > /dev/full", QLN_PATH, list, pdf}, Western);
    EXPECT_EQ(o.status, 3) << o.err;
    EXPECT_NE(o.err.find("qln: cannot write to standard output"), std::string::npos) << o.err;
    EXPECT_EQ(ReadBytes(pdf).substr(0, 5), "%PDF-");

    // A blank list prints one page that holds only its head's title and its
    // number.
    WriteBytes(list, store::BlankFileImage());
    o = Qln({"print", list, pdf}, Dated);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "1 page\n");
    const std::vector<std::vector<Word>> words = WordsOfPages(pdf);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(ReadingOrder(words[0], 3),
              (std::vector<std::string>{"l \xC2\xB7 " + PrintedOn, "1"}));
}

} // namespace
