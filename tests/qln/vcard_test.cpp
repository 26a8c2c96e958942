// qln's vCards: export --vcard as RFC 6350 writes them, import of the cards
// that address books and phones write, and both against an independent
// implementation (Debian's python3-vobject, through vcard_oracle.py).
#include "shared/codepage.h"
#include "store/listformat.h"
#include "support/listimage.h"
#include "support/process.h"
#include "support/scopedcodepage.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::ProcessOutcome;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// The eight fields of a listing, in record order, in UTF-8.
using Fields = std::array<std::string, store::FieldCount>;

// The locales go with the code pages of ListOf and ListingsOf: Western with 1252, the default
// there, and Russian with 1251. A test must take both from the same pair, or letters beyond ASCII
// turn into others.
const std::vector<std::string> Western = {"LC_ALL=C", "LC_CTYPE=", "LANG="};
const std::vector<std::string> Russian = {"LC_ALL=ru_RU.UTF-8"};

// The code page in which qln reads and writes a list follows from the locale, so each run sets
// one; a test that names none gets the Western one, not the machine's own.
ProcessOutcome Qln(const std::vector<std::string>& args,
                   const std::vector<std::string>& env = Western) {
    std::vector<std::string> argv = {QLN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProgram(argv, env);
}

// A list file of these listings (given in UTF-8), in this order, in the code
// page of the locale env names.
std::string ListOf(const std::vector<Fields>& listings, int codePage = 1252) {
    // Must come before the conversions below, which take no code page and work in the one in
    // force.
    testsupport::ScopedCodePage page(codePage);
    std::vector<store::ListingFields> stored;
    for (const Fields& l : listings) {
        store::ListingFields f;
        // The converted value is dereferenced without a check, so the test's data must exist in
        // the chosen code page.
        for (int i = 0; i < store::FieldCount; ++i)
            f.values[i] = *shared::Utf8ToCodePage(l[i]);
        stored.push_back(f);
    }
    return testsupport::ListingsImage(stored);
}

// The listings of a list file, in UTF-8.
std::vector<Fields> ListingsOf(const std::string& image, int codePage = 1252) {
    // The page must be the one the list was written in: the byte C5 is Å in Windows-1252 but a
    // Cyrillic letter in Windows-1251.
    testsupport::ScopedCodePage page(codePage);
    std::vector<Fields> listings;
    for (const store::ListingFields& f : testsupport::ListingsIn(image)) {
        Fields l;
        for (int k = 0; k < store::FieldCount; ++k)
            l[k] = shared::CodePageToUtf8(f.values[k]);
        listings.push_back(l);
    }
    return listings;
}

// Text for failure messages; the brackets show which fields are empty and where a stray space
// stands.
std::string Shown(const Fields& f) {
    std::string s;
    for (const std::string& v : f)
        s += "[" + v + "] ";
    return s;
}

// Imports the text as a file into a blank list; returns the outcome.
ProcessOutcome ImportInto(const TempDir& dir, const std::string& list, const std::string& text,
                          const std::vector<std::string>& env = Western,
                          const std::vector<std::string>& options = {}) {
    // The name in.vcf is part of the messages that the refusal test expects, so it cannot be
    // changed here alone.
    WriteBytes(dir.File("in.vcf"), text);
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(list);
    args.push_back(dir.File("in.vcf"));
    return Qln(args, env);
}

// ---- Export -------------------------------------------------------------

// The export with its UID lines taken out, and those lines in order.
struct WithoutUids {
    std::string text;
    std::vector<std::string> uids;
};
// Parts the lines that can be compared as fixed text from the UIDs, which come from a hash and are
// compared on their own. The line ends stay in the text, so a missing CR still shows.
WithoutUids TakeUids(const std::string& out) {
    WithoutUids w;
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t end = out.find("\r\n", at);
        // The 2 takes in the CR LF, so the next round starts at the next line. A last line without
        // a line end runs to the end of the output and is kept as well.
        end = end == std::string::npos ? out.size() : end + 2;
        const std::string line = out.substr(at, end - at);
        // "UID:x" with its CR LF is 7 characters long: 4 for the tag and 2 for the line end leave
        // 7 - 6 = 1 for the value.
        if (line.rfind("UID:", 0) == 0)
            w.uids.push_back(line.substr(4, line.size() - 6));
        else
            w.text += line;
        at = end;
    }
    return w;
}

TEST(QlnVcardExport, WritesCardsOfEitherVersionWithTheEscapesOfTheirRfcs) {
    struct Case {
        Fields listing;
        std::string card4; // between VERSION and END, its UID left out
        std::string card3;
    };
    // The first row shows that an empty field writes no property. In the second, the comma of
    // "O'BRIEN, PAT; JR" parts the family name from the given name in N, while FN keeps it,
    // escaped. 4.0 carries the label as a parameter of ADR, 3.0 as a line of its own. The last row
    // has nothing but a space after its comma: the given name stays empty and FN loses the space.
    const Case cases[] = {
        {{"ADAMS", "", "", "", "", "", "", ""},
         "FN:ADAMS\r\nN:ADAMS;;;;\r\n",
         "FN:ADAMS\r\nN:ADAMS;;;;\r\n"},
        {{"O'BRIEN, PAT; JR", "PUB", "555-0100", "555-0101", "Quay 1\r\nCork", "ob.example",
          "pat@ob.example", "back\\slash, comma; semi"},
         "FN:O'BRIEN\\, PAT\\; JR\r\n"
         "N:O'BRIEN;PAT\\; JR;;;\r\n"
         "TEL;TYPE=work,voice;PREF=1:555-0100\r\n"
         "TEL;TYPE=fax:555-0101\r\n"
         "ADR;LABEL=\"Quay 1^nCork\":;;Quay 1\\nCork;;;;\r\n"
         "URL:ob.example\r\n"
         "EMAIL:pat@ob.example\r\n"
         "NOTE:back\\\\slash\\, comma\\; semi\r\n"
         "CATEGORIES:PUB\r\n",
         "FN:O'BRIEN\\, PAT\\; JR\r\n"
         "N:O'BRIEN;PAT\\; JR;;;\r\n"
         "TEL;TYPE=WORK,VOICE,PREF:555-0100\r\n"
         "TEL;TYPE=FAX:555-0101\r\n"
         "ADR:;;Quay 1\\nCork;;;;\r\n"
         "LABEL:Quay 1\\nCork\r\n"
         "URL:ob.example\r\n"
         "EMAIL:pat@ob.example\r\n"
         "NOTE:back\\\\slash\\, comma\\; semi\r\n"
         "CATEGORIES:PUB\r\n"},
        // A label is a quoted parameter: its quotes and carets take the caret
        // escapes; a lone CR or LF is a line end as CR LF is.
        {{"FLAT", "", "", "", "Flat \"B\"^2\nBack\rYard", "", "", ""},
         "FN:FLAT\r\nN:FLAT;;;;\r\n"
         "ADR;LABEL=\"Flat ^'B^'^^2^nBack^nYard\":;;Flat \"B\"^2\\nBack\\nYard;;;;\r\n",
         "FN:FLAT\r\nN:FLAT;;;;\r\n"
         "ADR:;;Flat \"B\"^2\\nBack\\nYard;;;;\r\nLABEL:Flat \"B\"^2\\nBack\\nYard\r\n"},
        {{"CAF\xC3\x89, ", "GAS, WATER", "", "", "", "", "", "caf\xC3\xA9 \xE2\x82\xAC"},
         "FN:CAF\xC3\x89\\,\r\nN:CAF\xC3\x89;;;;\r\nNOTE:caf\xC3\xA9 "
         "\xE2\x82\xAC\r\nCATEGORIES:GAS\\, WATER\r\n",
         "FN:CAF\xC3\x89\\,\r\nN:CAF\xC3\x89;;;;\r\nNOTE:caf\xC3\xA9 "
         "\xE2\x82\xAC\r\nCATEGORIES:GAS\\, WATER\r\n"},
    };
    std::vector<Fields> listings;
    // The listings of all rows go into one list, so the cards must also come out in the list's
    // order with nothing between them.
    std::string expected4, expected3;
    for (const Case& c : cases) {
        listings.push_back(c.listing);
        expected4 += "BEGIN:VCARD\r\nVERSION:4.0\r\n" + c.card4 + "END:VCARD\r\n";
        expected3 += "BEGIN:VCARD\r\nVERSION:3.0\r\n" + c.card3 + "END:VCARD\r\n";
    }
    TempDir dir;
    WriteBytes(dir.File("l.qln"), ListOf(listings));
    std::vector<std::string> uids;
    // The bare option must give the same cards as --vcard=4.0.
    for (const char* option : {"--vcard", "--vcard=4.0", "--vcard=3.0"}) {
        SCOPED_TRACE(option);
        const ProcessOutcome o = Qln({"export", option, dir.File("l.qln")});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        const WithoutUids w = TakeUids(o.out);
        // Position 7 is the character after "--vcard". For the bare option it is the closing NUL,
        // which ends the condition before position 8 is read; otherwise it is the equals sign, and
        // position 8 is the first digit of the version.
        EXPECT_EQ(w.text, option[7] == '=' && option[8] == '3' ? expected3 : expected4);
        // The UID is the second line of each card, whatever its version.
        EXPECT_EQ(o.out.find("BEGIN:VCARD\r\nVERSION:4.0\r\nFN"), std::string::npos);
        // The first run's UIDs are the reference for the later ones, as the version of the card
        // must not change them.
        if (uids.empty())
            uids = w.uids;
        EXPECT_EQ(w.uids, uids);
    }
    EXPECT_EQ(uids.size(), std::size(cases));
    // 2.1 is a version that the import reads but the export refuses.
    EXPECT_EQ(Qln({"export", "--vcard=2.1", dir.File("l.qln")}).err,
              "qln: --vcard takes 3.0 or 4.0, not \"2.1\"\n");
}

// The UID of a listing's card is the name-based UUID (RFC 4122 version 5) of
// its 380 bytes of fields in the list's namespace, here computed by Python's
// own uuid module; it changes with any field and with nothing else, and
// listings whose fields are all equal each have their own.
TEST(QlnVcardExport, GivesEachListingAUidOfItsBytesThatStaysWhileItIsUnchanged) {
    const Fields adams = {"ADAMS", "", "555-0100", "", "", "", "", ""};
    const Fields adams2 = {"ADAMS", "", "555-0101", "", "", "", "", ""};
    const Fields baker = {"BAKER", "", "", "", "", "", "", "x"};
    TempDir dir;
    // Each call overwrites l.qln with the given listings, so the lists compared below differ in
    // their listings alone.
    auto uidsOf = [&](const std::vector<Fields>& listings) {
        WriteBytes(dir.File("l.qln"), ListOf(listings));
        const ProcessOutcome o = Qln({"export", "--vcard", dir.File("l.qln")});
        EXPECT_EQ(o.status, 0) << o.err;
        return TakeUids(o.out).uids;
    };
    const std::vector<std::string> first = uidsOf({adams, baker});
    ASSERT_EQ(first.size(), 2u);
    // Python's UUID of the same bytes.
    WriteBytes(dir.File("l.qln"), ListOf({adams}));
    // The hash covers the decoded fields, so the record, which begins right after the head of the
    // file, goes through DecodeRecord first.
    const std::string plain =
        store::DecodeRecord(ReadBytes(dir.File("l.qln"))
                                .substr(static_cast<std::size_t>(store::HeadSize),
                                        static_cast<std::size_t>(store::RecordSize)));
    // The cut at 380 keeps whatever else the record holds out of the hash.
    WriteBytes(dir.File("fields"), plain.substr(0, 380));
    // The script applies SHA-1 to the namespace and the name itself, so the name stays raw bytes
    // and no text encoding comes into it. It prints two UUIDs: one for the fields alone, and one
    // for the fields with "#2" added, which is the name of a second listing with equal fields.
    const ProcessOutcome py =
        testsupport::RunProgram({"/usr/bin/python3", "-I", "-c",
                                 "import hashlib, sys, uuid\n"
                                 "space = uuid.uuid5(uuid.NAMESPACE_URL, 'urn:quillon:listing')\n"
                                 "name = open(sys.argv[1], 'rb').read()\n"
                                 "for n in (name, name + b'#2'):\n"
                                 "    h = hashlib.sha1(space.bytes + n).digest()[:16]\n"
                                 "    print('urn:uuid:' + str(uuid.UUID(bytes=h, version=5)))\n",
                                 dir.File("fields")});
    ASSERT_EQ(py.status, 0) << py.err;
    const std::size_t line = py.out.find('\n');
    EXPECT_EQ(first[0], py.out.substr(0, line));
    // The two lines have 45 characters each, 92 with their newlines. The first newline is at 45,
    // so 92 - 45 - 2 = 45 characters give the second line without its own newline.
    const std::string second = py.out.substr(line + 1, py.out.size() - line - 2);

    // Another listing beside it changes nothing; its own field does.
    EXPECT_EQ(uidsOf({adams, adams2, baker}),
              (std::vector<std::string>{first[0], uidsOf({adams2})[0], first[1]}));
    // The two listings differ in the last digit of the phone, which is enough for another UID.
    EXPECT_NE(uidsOf({adams2})[0], first[0]);
    // Equal listings: the second takes the UUID of its bytes and its place.
    EXPECT_EQ(uidsOf({adams, adams, baker}),
              (std::vector<std::string>{first[0], second, first[1]}));
    // Equal listings need not be neighbours to be counted: with adams2 between them the second
    // adams still gets the UUID made with "#2".
    EXPECT_EQ(uidsOf({adams, adams2, adams}),
              (std::vector<std::string>{first[0], uidsOf({adams2})[0], second}));
}

TEST(QlnVcardExport, FoldsLinesAt75OctetsBetweenCharacters) {
    // 100 characters of two octets each in UTF-8, and one line of ASCII.
    std::string notes;
    // The value comes to 200 octets, too long for two lines, and a fold at a wrong octet would
    // part a C3 from its A9.
    for (int i = 0; i < 100; ++i)
        notes += "\xC3\xA9";
    // Longer than a line by itself, so the ADR line is folded inside its quoted label as well as
    // inside its value.
    const std::string address(80, 'a');
    TempDir dir;
    WriteBytes(dir.File("l.qln"), ListOf({{"X", "", "", "", address, "", "", notes}}));
    const ProcessOutcome o = Qln({"export", "--vcard", dir.File("l.qln")});
    ASSERT_EQ(o.status, 0) << o.err;

    std::vector<std::string> lines;
    std::istringstream in(o.out);
    // getline stops at the LF, so a correct line still ends with its CR, which is checked and
    // taken off before lengths are measured.
    for (std::string line; std::getline(in, line);) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r') << "every line ends with CR LF";
        line.pop_back();
        lines.push_back(line);
    }
    std::string unfolded;
    for (const std::string& line : lines) {
        // The limit does not count the CR LF, but it does count the space that opens a
        // continuation.
        EXPECT_LE(line.size(), 75u) << line;
        // A continuation begins with a space and never with the second
        // octet of a character.
        if (line[0] == ' ') {
            ASSERT_GT(line.size(), 1u);
            // In UTF-8 an octet of the form 10xxxxxx continues a character. A9 & C0 gives 80 and
            // fails here, while C3 & C0 gives C0, so a continuation may begin with C3.
            EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << line;
            // Dropping the one space and joining undoes the fold. A property, on the other hand,
            // is put after a newline, so the searches below can demand that it is whole from its
            // name to its end.
            unfolded += line.substr(1);
        } else {
            unfolded += "\n" + line;
        }
    }
    EXPECT_NE(unfolded.find("\nNOTE:" + notes + "\n"), std::string::npos) << unfolded;
    EXPECT_NE(unfolded.find("\nADR;LABEL=\"" + address + "\":;;" + address + ";;;;\n"),
              std::string::npos)
        << unfolded;
    // A line is filled to its last octet where the characters allow it.
    std::size_t note = 0;
    // Without a NOTE line the loop stops at the end of the vector, and the assertion after it
    // fails before anything is read out of range.
    while (note < lines.size() && lines[note].rfind("NOTE:", 0) != 0)
        ++note;
    ASSERT_LT(note + 1, lines.size());
    // "NOTE:" takes 5 octets, so 70 of the value, or 35 whole characters, fill the line to 75. The
    // next line has its space and 74 octets, 37 characters. Both folds fall between characters.
    EXPECT_EQ(lines[note], "NOTE:" + notes.substr(0, 70));
    EXPECT_EQ(lines[note + 1], " " + notes.substr(70, 74));
}

// ---- Import -------------------------------------------------------------

const char* const Begin21 = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
const char* const Begin30 = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
const char* const Begin40 = "BEGIN:VCARD\r\nVERSION:4.0\r\n";
const char* const End = "END:VCARD\r\n";

TEST(QlnVcardImport, ReadsTheCardsOfAddressBooksAndPhones) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<Fields> listings; // the list after the import, in order
        // These two members have defaults, so a row that needs no option and expects no message
        // ends after its listings.
        std::vector<std::string> options = {};
        std::string err = "";
    };
    // The expected listings stand in the list's order, not the file's: "de la Cruz" is the first
    // card of its row and the last listing. Gil's voice numbers have no PREF, 2, 1 and 1; the
    // lowest wins, and of two equals the first, so the phone is 555-0013, while the fax with
    // PREF=1 stays a fax. With --cut, 45 letters become 40 and 25 digits become 20: the 2 values
    // of the message.
    const Case cases[] = {
        {"2.1 as a desktop mail program writes it: quoted-printable in Windows-1252 with "
         "soft line breaks, bare types, N for the name",
         std::string(Begin21) +
             "N;CHARSET=Windows-1252;ENCODING=QUOTED-PRINTABLE:M=FCller;J=FCrgen\r\n"
             "TEL;WORK;VOICE:555-0101\r\n"
             "TEL;HOME;FAX:555-0102\r\n"
             "ADR;HOME;ENCODING=QUOTED-PRINTABLE;CHARSET=Windows-1252:;;Hauptstra=DFe 1=0D=0A=\r\n"
             "Hinterhaus;Berlin;;10115;Deutschland\r\n"
             "EMAIL;PREF;INTERNET:jm@example.de\r\n"
             "NOTE;ENCODING=QUOTED-PRINTABLE:Caf=E9 =80 2=\r\n"
             ", noted\r\n" +
             End,
         {{"M\xC3\x9CLLER, J\xC3\x9CRGEN", "", "555-0101", "555-0102",
           "Hauptstra\xC3\x9F"
           "e 1\r\nHinterhaus\r\nBerlin 10115\r\nDeutschland",
           "", "jm@example.de", "Caf\xC3\xA9 \xE2\x82\xAC 2, noted"}}},
        {"2.1 folds only where a space stands and keeps it; 3.0 drops the space of a fold",
         std::string(Begin21) + "FN:Anna\r\n Maria\r\n" + End + Begin30 + "FN:Ber\r\n tha\r\n" +
             End,
         {{"ANNA MARIA", "", "", "", "", "", "", ""}, {"BERTHA", "", "", "", "", "", "", ""}}},
        {"3.0 as a phone writes it: grouped properties, names in lower case, LF line ends, a "
         "byte-order mark",
         "\xEF\xBB\xBF"
         "begin:vcard\nversion:3.0\nitem1.tel;type=pref:+1 555 0100\n"
         "item1.X-ABLabel:_$!<Mobile>!$_\nfn:Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m\n"
         "item2.EMAIL;type=INTERNET:z@example.com\nitem3.URL:http\\://z.example\nend:vcard\n",
         {{"ZO\xC3\x8B \xC3\x85NGSTR\xC3\x96M", "", "+1 555 0100", "", "", "http://z.example",
           "z@example.com", ""}}},
        {"4.0 with numbers as tel: addresses, quoted types, categories and a label",
         std::string(Begin40) +
             "FN:Dana\r\n"
             "TEL;VALUE=uri;TYPE=\"voice,home\":tel:+1-555-555-5555;ext=5555\r\n"
             "TEL;TYPE=fax;VALUE=uri:tel:+1-555-555-0000\r\n"
             "ADR;LABEL=\"5 Quay^nCork\":;;;;;;\r\n"
             "CATEGORIES:Friends,Work\\,Home\r\n" +
             End,
         {{"DANA", "Friends, Work,Home", "+1-555-555-5555", "+1-555-555-0000", "5 Quay\r\nCork", "",
           "", ""}}},
        {"the first voice number and the first fax number among several",
         std::string(Begin30) +
             "FN:Eve\r\n"
             "TEL;TYPE=PAGER:555-0001\r\n"
             "TEL;TYPE=FAX,WORK:555-0002\r\n"
             "TEL;TYPE=CELL,TEXT:555-0003\r\n"
             "TEL;TYPE=FAX:555-0004\r\n"
             "TEL:555-0005\r\n" +
             End,
         {{"EVE", "", "555-0003", "555-0002", "", "", "", ""}}},
        {"the voice number marked preferred is the phone: PREF=1 of 4.0 (the lowest PREF), "
         "TYPE=pref of 3.0, a bare PREF of 2.1; a preferred fax is no phone",
         std::string(Begin40) +
             "FN:Gil\r\nTEL;TYPE=fax;PREF=1:555-0010\r\nTEL;TYPE=home:555-0011\r\n"
             "TEL;TYPE=cell;PREF=2:555-0012\r\nTEL;TYPE=work;PREF=1:555-0013\r\n"
             "TEL;PREF=1:555-0014\r\n" +
             End + Begin30 + "FN:Hal\r\nTEL;TYPE=HOME:555-0020\r\nTEL;TYPE=CELL,PREF:555-0021\r\n" +
             End + Begin21 + "FN:Ida\r\nTEL;HOME:555-0030\r\nTEL;CELL;PREF:555-0031\r\n" + End,
         {{"GIL", "", "555-0013", "555-0010", "", "", "", ""},
          {"HAL", "", "555-0021", "", "", "", "", ""},
          {"IDA", "", "555-0031", "", "", "", "", ""}}},
        {"ORG is the type where the card has no CATEGORIES; CATEGORIES wins; ORG as the name "
         "is not the type too",
         std::string(Begin30) + "FN:Jo\r\nORG:Acme;Sales\r\n" + End + Begin30 +
             "FN:Kim\r\nORG:Acme\r\nCATEGORIES:Friends\r\n" + End + Begin30 + "ORG:Lumber Ltd\r\n" +
             End,
         {{"JO", "Acme, Sales", "", "", "", "", "", ""},
          {"KIM", "Friends", "", "", "", "", "", ""},
          {"LUMBER LTD", "", "", "", "", "", "", ""}}},
        {"a number of no kind is a voice number",
         std::string(Begin30) + "FN:Fay\r\nTEL;TYPE=HOME:555-0006\r\n" + End,
         {{"FAY", "", "555-0006", "", "", "", "", ""}}},
        {"N when FN is missing, ORG when both are; an empty FN counts as missing",
         std::string(Begin30) + "N:de la Cruz;Juan;Carlos;Dr.;Jr.\r\n" + End + Begin30 +
             "FN:\r\nORG:Acme Plumbing;Emergency\r\n" + End + Begin30 + "N:;Cher;;;\r\n" + End,
         {{"ACME PLUMBING, EMERGENCY", "", "", "", "", "", "", ""},
          {"CHER", "", "", "", "", "", "", ""},
          {"DE LA CRUZ, DR. JUAN CARLOS JR.", "", "", "", "", "", "", ""}}},
        {"a card inside a card (2.1's AGENT) and a photo whose base64 lines are not folded",
         std::string(Begin21) +
             "FN:Boss\r\nAGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nFN:Secretary\r\nTEL:555-0199\r\n"
             "END:VCARD\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n/9j/4AAQSkZJRgABAQ\r\n"
             "AAAQABAAD/2wBD\r\n\r\nTEL:555-0100\r\n" +
             End,
         {{"BOSS", "", "555-0100", "", "", "", "", ""}}},
        {"line breaks: a space in a one-line field, CR LF in the address and notes; LABEL "
         "where there is no ADR",
         "\r\n\r\n" + std::string(Begin30) +
             "FN:Two\\nLines\r\nLABEL:1 Main St\\nTown\r\nNOTE:a\\nb\\\\c\r\n" + End,
         {{"TWO LINES", "", "", "", "1 Main St\r\nTown", "", "", "a\r\nb\\c"}}},
        {"\\N is a line break as \\n is, a line folded with a tab, quoted-printable that ends in "
         "an escape",
         std::string(Begin30) + "FN:Ber\r\n\ttha\r\nNOTE:a\\Nb\r\n" + End + Begin40 +
             "FN:Cy\r\nNOTE:long\r\n\tline\r\n" + End + Begin21 +
             "FN:Di\r\nNOTE;ENCODING=QUOTED-PRINTABLE:Caf=E9\r\n" + End,
         {{"BERTHA", "", "", "", "", "", "", "a\r\nb"},
          {"CY", "", "", "", "", "", "", "longline"},
          {"DI", "", "", "", "", "", "", "Caf\xC3\xA9"}}},
        {"of two e-mail addresses, two websites and two notes the first",
         std::string(Begin30) +
             "FN:Dee\r\nEMAIL:one@example.com\r\nEMAIL:two@example.com\r\nURL:http://"
             "one.example\r\n"
             "URL:http://two.example\r\nNOTE:first\r\nNOTE:second\r\n" +
             End,
         {{"DEE", "", "", "", "", "http://one.example", "one@example.com", "first"}}},
        {"fields longer than the list's are cut to their widths, where asked",
         std::string(Begin30) + "FN:" + std::string(45, 'k') + "\r\nTEL:" + std::string(25, '5') +
             "\r\n" + End,
         {{std::string(40, 'K'), "", std::string(20, '5'), "", "", "", "", ""}},
         {"--cut"},
         "qln: cut 2 values to the width of their fields\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row has its own folder and a blank list, so what is read back comes from this row's
        // cards alone.
        TempDir dir;
        const std::string list = dir.File("l.qln");
        WriteBytes(list, store::BlankFileImage());
        const ProcessOutcome o = ImportInto(dir, list, c.text, Western, c.options);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, c.err);
        const std::vector<Fields> got = ListingsOf(ReadBytes(list));
        // The sizes must agree before the loop, which uses one index for both vectors.
        ASSERT_EQ(got.size(), c.listings.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.listings[i]) << Shown(got[i]);
        // Besides the fields compared above, the file as a whole must pass qln's own check.
        EXPECT_EQ(Qln({"check", list}).out, "ok\n");
    }
}

TEST(QlnVcardImport, RefusesAMalformedCardNamingItsLineAndChangesNothing) {
    // Put before most of the bad cards, this one shows that cards and lines are counted from the
    // start of the file, and that a valid card is not stored when a later one is refused.
    const std::string good = std::string(Begin30) + "FN:Good\r\n" + End; // lines 1 to 4
    struct Case {
        std::string text;
        std::string errPart;
    };
    const Case cases[] = {
        {good + Begin30 + "FN:Open\r\n", "in.vcf card 2 (line 5): the card has no END:VCARD"},
        {good + Begin30 + "FN:B\r\nJUNK LINE\r\n" + End,
         "in.vcf card 2 (line 8): a line without a colon"},
        {good + "FN:Stray\r\n", "in.vcf line 5: text outside a card"},
        {good + End, "in.vcf line 5: text outside a card"},
        {good + Begin21 + "FN;ENCODING=QUOTED-PRINTABLE:caf=G9\r\n" + End,
         "card 2 (line 7): the quoted-printable value holds an = that is not =XX"},
        {good + Begin30 + "FN;CHARSET=X-KLINGON:abc\r\n" + End,
         "card 2 (line 7): the character set \"X-KLINGON\" is not known"},
        {good + Begin30 + "FN;CHARSET=../../tmp/x:abc\r\n" + End, "is not known"},
        {good + Begin21 + "FN;CHARSET=UTF-8:caf\xE9\r\n" + End,
         "card 2 (line 7): the value is not text in its character set UTF-8"},
        {good + Begin40 + "FN:caf\xE9\r\n" + End, "card 2 (line 7): the value is not UTF-8"},
        {good + "BEGIN:VCARD\r\nVERSION:5.0\r\nFN:X\r\n" + End,
         "card 2 (line 6): the version \"5.0\" is not 2.1, 3.0 or 4.0"},
        {good + Begin30 + "TEL:555-0100\r\nNOTE:no name\r\n" + End,
         "card 2 (line 5): the card has no name (FN, N or ORG)"},
        {good + Begin30 + "TEL:555-0100\r\nFN:\xCE\xA9mega\r\n" + End,
         "card 2 (line 8): the name holds a character that Windows-1252 cannot hold"},
        {good + Begin30 + "FN:X\r\nNOTE:\xE2\x86\x92\r\n" + End,
         "card 2 (line 8): the notes holds a character"},
        {good + Begin30 + "FN:A\tB\r\n" + End, "card 2 (line 7): the name holds a control"},
    };
    TempDir dir;
    const std::string list = dir.File("l.qln");
    // The list is not blank, so the loss of an old listing would show as well as the arrival of a
    // new one.
    const std::string before = ListOf({{"ADAMS", "", "", "", "", "", "", ""}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteBytes(list, before);
        const ProcessOutcome o = ImportInto(dir, list, c.text);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err.rfind("qln: ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find(c.errPart), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
        EXPECT_EQ(ReadBytes(list), before);
    }
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.vcf", "l.qln"})) << "no scratch file";
}

// The cards give the list that the CSV import of the same listings gives,
// their names in capitals: one merge, equal names with the last first.
TEST(QlnVcardImport, EqualsTheCsvImportOfTheSameListingsInCapitals) {
    // The three spellings of smith become equal names in capitals, which brings in the order among
    // equals. The comma, the quotes, the line break and the é have to come through both formats
    // alike.
    const std::vector<Fields> listings = {
        {"smith", "Plumber", "555-0101", "", "1 High St\r\nSpringfield", "", "", "first"},
        {"Jones, \"JJ\"", "", "555-0102", "555-0103", "", "jj.example", "jj@example.com", ""},
        {"SMITH", "", "", "", "", "", "", "second"},
        {"adams", "", "", "", "", "", "", "caf\xC3\xA9"},
        {"Smith", "", "", "", "", "", "", "third"},
        {"zeta", "", "", "", "", "", "", ""},
    };
    // The import of cards turns names into capitals, so the CSV rows take theirs from here, by the
    // same index; only then can the two lists be equal byte for byte.
    const std::vector<std::string> capitals = {"SMITH", "JONES, \"JJ\"", "SMITH",
                                               "ADAMS", "SMITH",         "ZETA"};
    std::string cards, csv = "name,type,phone,fax,address,website,email,notes\r\n";
    for (std::size_t i = 0; i < listings.size(); ++i) {
        const Fields& l = listings[i];
        // The comma of the name "Jones, "JJ"" goes into FN without a backslash and must still be
        // read as part of the name.
        cards += std::string(Begin40) + "FN:" + l[store::Name] + "\r\n";
        if (!l[store::Type].empty())
            cards += "CATEGORIES:" + l[store::Type] + "\r\n";
        if (!l[store::Phone].empty())
            cards += "TEL;TYPE=voice:" + l[store::Phone] + "\r\n";
        if (!l[store::Fax].empty())
            cards += "TEL;TYPE=fax:" + l[store::Fax] + "\r\n";
        // Only the first listing has an address, so the line is fixed text: the line break is
        // written as \n inside the street part of ADR.
        if (!l[store::Address].empty())
            cards += "ADR:;;1 High St\\nSpringfield;;;;\r\n";
        if (!l[store::Website].empty())
            cards += "URL:" + l[store::Website] + "\r\n";
        if (!l[store::Email].empty())
            cards += "EMAIL:" + l[store::Email] + "\r\n";
        if (!l[store::Notes].empty())
            cards += "NOTE:" + l[store::Notes] + "\r\n";
        cards += End;
        Fields row = l;
        row[store::Name] = capitals[i];
        for (std::size_t f = 0; f < row.size(); ++f) {
            // A comma, a quote or a line break would end the field early or be misread, so a value
            // with one of them is put in quotes.
            const bool quote = row[f].find_first_of(",\"\r\n") != std::string::npos;
            std::string v = row[f];
            // Doubles the quotes inside the value. In JONES, "JJ" the first is at 7; after the
            // insertion the search goes on at 9, finds the next at 11 and ends at 13. Going on at
            // + 1 would find the inserted pair's second quote again and never finish.
            for (std::size_t at = v.find('"'); at != std::string::npos; at = v.find('"', at + 2))
                v.insert(at, "\"");
            csv += (f ? "," : "") + (quote ? "\"" + v + "\"" : v);
        }
        csv += "\r\n";
    }
    TempDir dir;
    // Both imports start from the same bytes. The new names fall before, between and after those
    // already there, and one meets an ADAMS of the old list, so the merge itself is compared and
    // not just the reading.
    const std::string start = ListOf({{"ADAMS", "", "", "", "", "", "", "kept"},
                                      {"CLARK", "", "", "", "", "", "", ""},
                                      {"TAYLOR", "", "", "", "", "", "", ""}});
    WriteBytes(dir.File("v.qln"), start);
    WriteBytes(dir.File("c.qln"), start);
    WriteBytes(dir.File("in.csv"), csv);
    const ProcessOutcome fromCards = ImportInto(dir, dir.File("v.qln"), cards);
    ASSERT_EQ(fromCards.status, 0) << fromCards.err;
    const ProcessOutcome fromCsv = Qln({"import", dir.File("c.qln"), dir.File("in.csv")});
    ASSERT_EQ(fromCsv.status, 0) << fromCsv.err;
    // Equal bytes cover the order among equal names too, which the list of names below cannot
    // show, since its three SMITHs look the same.
    EXPECT_EQ(ReadBytes(dir.File("v.qln")), ReadBytes(dir.File("c.qln")));
    EXPECT_EQ(testsupport::NamesOf(ReadBytes(dir.File("v.qln"))),
              (std::vector<std::string>{"ADAMS", "ADAMS", "CLARK", "JONES, \"JJ\"", "SMITH",
                                        "SMITH", "SMITH", "TAYLOR", "ZETA"}));
}

TEST(QlnVcard, ExportThenImportIntoABlankListGivesTheSameList) {
    // The copy can match byte for byte because these listings are already as the import stores
    // them: names in capitals and in the list's order, and line breaks in the address and the
    // notes alone, where they stay CR LF.
    const std::vector<Fields> listings = {
        {"O'BRIEN", "PUB", "555-0100", "", "", "", "", ""},
        {"\xE2\x82\xAC"
         "URO BANK",
         "", "", "", "", "", "", "\xC5\x93uvre"},
        {"\xC3\x85NGSTR\xC3\x96M, ZO\xC3\x8B", "GAS, WATER; HEAT", "555,01;02", "555\\03",
         "1 High St, Flat 2; rear\r\nSpringfield", "http://example.com/a,b;c", "a;b@example.com",
         "line one, two; three\r\nline \"four\" ^5 \\6"},
    };
    TempDir dir;
    WriteBytes(dir.File("l.qln"), ListOf(listings));
    const ProcessOutcome exported = Qln({"export", "--vcard", dir.File("l.qln")});
    ASSERT_EQ(exported.status, 0) << exported.err;
    WriteBytes(dir.File("copy.qln"), store::BlankFileImage());
    // The export's output goes in untouched, so the import has to undo each escape it holds, those
    // for commas, semicolons, backslashes, quotes and carets among them.
    const ProcessOutcome o = ImportInto(dir, dir.File("copy.qln"), exported.out);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadBytes(dir.File("copy.qln")), ReadBytes(dir.File("l.qln")));
}

// ---- Against vobject ----------------------------------------------------

const char* const Python = "/usr/bin/python3";

// The status is 0 if the module can be imported. -I makes Python ignore the user's own packages
// and the PYTHON variables, as it does in the oracle runs below, so the answer holds for those as
// well.
bool HaveVobject() {
    return testsupport::RunProgram({Python, "-I", "-c", "import vobject"}).status == 0;
}

// The oracle's text has one key and one value to a line, so values travel in hex, where spaces and
// line breaks cannot upset it. The é of UTF-8, C3 A9, becomes "c3a9".
std::string Hex(const std::string& s) {
    static const char* const digits = "0123456789abcdef";
    std::string out;
    // The type matters: as a signed char the octet C3 would be negative, and c >> 4 would be a
    // negative index.
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The reverse of Hex, two digits at a time: "c3a9" gives the octets C3 and A9, and an empty string
// gives an empty value.
std::string Unhex(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        out += static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16));
    return out;
}

using OracleCard = std::map<std::string, std::string>;

// The cards vobject reads from a file, each as its keys and values.
std::vector<OracleCard> VobjectReads(const std::string& vcf) {
    const ProcessOutcome o = testsupport::RunProgram({Python, "-I", QLN_VCARD_ORACLE, "read", vcf});
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<OracleCard> cards;
    OracleCard card;
    std::istringstream in(o.out);
    for (std::string line; std::getline(in, line);) {
        // A blank line closes a card, the last one included. The map is cleared for the next card,
        // else keys that card lacks would carry over from this one.
        if (line.empty()) {
            cards.push_back(card);
            card.clear();
            continue;
        }
        const std::size_t space = line.find(' ');
        // The first space ends the key; the hex digits after it contain none.
        card[line.substr(0, space)] = Unhex(line.substr(space + 1));
    }
    return cards;
}

// Line ends as vobject gives them.
std::string Lf(std::string s) {
    // Erasing the CR moves the LF to the same position, so the search can go on from there. A CR
    // without an LF after it stays.
    for (std::size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at))
        s.erase(at, 1);
    return s;
}

// The hard cases, as listings of the list: a comma, a semicolon and a line
// break in every field, names beyond ASCII in two code pages.
struct HardCase {
    const char* what;
    Fields listing;
    // Chooses the code page in which the tests write and read the list and, along with it, the
    // locale qln runs in: Russian for 1251, Western otherwise.
    int codePage;
    // The name as an address book holds it, where it is not in capitals.
    const char* cardName;
};
// The import test below pairs these rows by index with what the list should hold, so a new row
// needs a partner there. The last three have names already in capitals and no line breaks in
// one-line fields, which is why their listings come back from an import unchanged.
const HardCase HardCases[] = {
    {"a comma, a semicolon and a line break in every field",
     {"SMITH, JOHN; JR\r\nTHE 2ND", "Plumber, gas; water\r\nheat", "555,01;02\r\n3",
      "555,01;03\r\n4", "1 High St, Flat 2; rear\r\nSpringfield", "http://ex.com/a,b;c\r\nd",
      "j,s;x\r\n@example.com", "line one, two; three\r\nline four"},
     1252,
     "Smith, John; Jr\nthe 2nd"},
    {"backslashes, quotes and carets",
     {"BACK\\SLASH", "A\\B", "", "", "Flat \"B\" ^2\\3", "", "", "C:\\new\\table, \"q\""},
     1252,
     nullptr},
    {"a name beyond ASCII in Windows-1252",
     {"\xC3\x85NGSTR\xC3\x96M, ZO\xC3\x8B \xC5\x92UVRE \xE2\x82\xAC", "", "555-0100", "", "", "",
      "", "caf\xC3\xA9"},
     1252,
     "\xC3\x85ngstr\xC3\xB6m, Zo\xC3\xAB \xC5\x93uvre \xE2\x82\xAC"},
    {"a name in Cyrillic in Windows-1251",
     {"\xD0\x98\xD0\x92\xD0\x90\xD0\x9D\xD0\x9E\xD0\x92, \xD0\x9F\xD0\x81\xD0\xA2\xD0\xA0",
      "\xD0\xB2\xD1\x80\xD0\xB0\xD1\x87", "", "",
      "\xD1\x83\xD0\xBB. \xD0\x9B\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xBD\xD0\xB0", "", "", ""},
     1251,
     "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2, \xD0\x9F\xD1\x91\xD1\x82\xD1\x80"},
};

TEST(QlnVcardInterop, VobjectReadsTheExportFieldByField) {
    if (!HaveVobject())
        GTEST_SKIP() << "vobject is not installed (Debian package python3-vobject)";
    for (const HardCase& c : HardCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteBytes(dir.File("l.qln"), ListOf({c.listing}, c.codePage));
        // The locale must fit the code page the list was written in, or the Cyrillic name would be
        // exported as other letters.
        const ProcessOutcome o =
            Qln({"export", "--vcard", dir.File("l.qln")}, c.codePage == 1251 ? Russian : Western);
        ASSERT_EQ(o.status, 0) << o.err;
        WriteBytes(dir.File("out.vcf"), o.out);
        const std::vector<OracleCard> cards = VobjectReads(dir.File("out.vcf"));
        ASSERT_EQ(cards.size(), 1u);
        OracleCard expected;
        const Fields& l = c.listing;
        // The address has two keys, as the export writes it both as the street of ADR and as a
        // label.
        const std::pair<const char*, store::Field> keys[] = {
            {"fn", store::Name},     {"category", store::Type},  {"tel", store::Phone},
            {"fax", store::Fax},     {"street", store::Address}, {"label", store::Address},
            {"url", store::Website}, {"email", store::Email},    {"note", store::Notes}};
        // The export writes no property for an empty field, so its key must be absent, not present
        // with an empty value. The name is expected in any case. Lf is needed because the list has
        // CR LF where vobject gives LF.
        for (const auto& [key, field] : keys)
            if (!l[field].empty() || field == store::Name)
                expected[key] = Lf(l[field]);
        // The maps are compared whole, so a key too many fails as surely as one that is missing or
        // has the wrong value.
        EXPECT_EQ(cards[0], expected);
    }
}

TEST(QlnVcardInterop, ImportsTheCardsVobjectMakes) {
    if (!HaveVobject())
        GTEST_SKIP() << "vobject is not installed (Debian package python3-vobject)";
    // What each hard case keeps in the list: the name in capitals, a line
    // break in a one-line field as a space.
    const Fields stored[] = {
        {"SMITH, JOHN; JR THE 2ND", "Plumber, gas; water heat", "555,01;02 3", "555,01;03 4",
         "1 High St, Flat 2; rear\r\nSpringfield", "http://ex.com/a,b;c d", "j,s;x @example.com",
         "line one, two; three\r\nline four"},
        HardCases[1].listing,
        HardCases[2].listing,
        HardCases[3].listing,
    };
    // Both arrays are read with one index, so a row added to one of them alone stops the build.
    static_assert(std::size(stored) == std::size(HardCases));
    // In the order of the record's fields, because one index picks the key here and the value in
    // the listing.
    const char* const keys[store::FieldCount] = {"fn",     "category", "tel",   "fax",
                                                 "street", "url",      "email", "note"};
    for (std::size_t k = 0; k < std::size(HardCases); ++k) {
        const HardCase& c = HardCases[k];
        SCOPED_TRACE(c.what);
        // Where the case has a name in mixed letters, the card gets that one, so the import must
        // make the capitals itself, beyond ASCII too: ö has to become Ö in Windows-1252 and ё has
        // to become Ё in Windows-1251.
        Fields given = c.listing;
        if (c.cardName)
            given[store::Name] = c.cardName;
        // Each line is a key, a space and the value in hex. An empty field gets no line, so
        // vobject is not asked to make a property for it.
        std::string cases;
        for (int f = 0; f < store::FieldCount; ++f)
            if (!given[f].empty())
                cases += std::string(keys[f]) + " " + Hex(Lf(given[f])) + "\n";
        TempDir dir;
        // The newline added here makes the blank line that ends the card.
        WriteBytes(dir.File("cases.txt"), cases + "\n");
        const ProcessOutcome made = testsupport::RunProgram(
            {Python, "-I", QLN_VCARD_ORACLE, "make", dir.File("cases.txt"), dir.File("in.vcf")});
        ASSERT_EQ(made.status, 0) << made.err;
        WriteBytes(dir.File("l.qln"), store::BlankFileImage());
        const ProcessOutcome o = Qln({"import", dir.File("l.qln"), dir.File("in.vcf")},
                                     c.codePage == 1251 ? Russian : Western);
        ASSERT_EQ(o.status, 0) << o.err << ReadBytes(dir.File("in.vcf"));
        const std::vector<Fields> got = ListingsOf(ReadBytes(dir.File("l.qln")), c.codePage);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], stored[k]) << Shown(got[0]) << "\n" << ReadBytes(dir.File("in.vcf"));
    }
}

// The cards that need no FN and the cards of vCard 2.1 are read as vobject
// reads them.
TEST(QlnVcardInterop, ReadsCardsOfNAloneAndOfQuotedPrintable21AsVobjectDoes) {
    if (!HaveVobject())
        GTEST_SKIP() << "vobject is not installed (Debian package python3-vobject)";
    TempDir dir;
    // A card of N alone, made by vobject.
    WriteBytes(dir.File("cases.txt"), "family " + Hex("Public") + "\ngiven " + Hex("John Q.") +
                                          "\ntel " + Hex("555-0100") + "\n\n");
    const ProcessOutcome made = testsupport::RunProgram(
        {Python, "-I", QLN_VCARD_ORACLE, "make", dir.File("cases.txt"), dir.File("n.vcf")});
    ASSERT_EQ(made.status, 0) << made.err;
    // The card must have no FN, or the import would take the name from there and the use of N
    // would go untested.
    ASSERT_EQ(ReadBytes(dir.File("n.vcf")).find("FN"), std::string::npos);
    WriteBytes(dir.File("n.qln"), store::BlankFileImage());
    ProcessOutcome o = Qln({"import", dir.File("n.qln"), dir.File("n.vcf")});
    ASSERT_EQ(o.status, 0) << o.err;
    // N gives the family name, a comma and the given name: "Public" and "John Q." become "PUBLIC,
    // JOHN Q.".
    EXPECT_EQ(ListingsOf(ReadBytes(dir.File("n.qln"))),
              (std::vector<Fields>{{"PUBLIC, JOHN Q.", "", "555-0100", "", "", "", "", ""}}));

    // A card of 2.1 as a desktop mail program writes it: quoted-printable
    // values in Windows-1252 (é, €, œ, a CR LF), bare types.
    WriteBytes(
        dir.File("q.vcf"),
        std::string(Begin21) +
            "N;CHARSET=Windows-1252;ENCODING=QUOTED-PRINTABLE:M=FCller;J=FCrgen\r\n"
            "FN;CHARSET=Windows-1252;ENCODING=QUOTED-PRINTABLE:J=FCrgen M=FCller\r\n"
            "TEL;WORK;VOICE:555-0101\r\n"
            "TEL;HOME;FAX:555-0102\r\n"
            "ADR;HOME;ENCODING=QUOTED-PRINTABLE;CHARSET=Windows-1252:;;Stra=DFe 1=0D=0A"
            "Hinterhaus;;;;\r\n"
            "EMAIL;PREF;INTERNET:jm@example.de\r\n"
            "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=Windows-1252:Caf=E9 =80 =9C=0D=0Aend\r\n" +
            End);
    // vobject's reading is first held against fixed text, because its street and its note then
    // serve as the values expected of the import.
    const std::vector<OracleCard> read = VobjectReads(dir.File("q.vcf"));
    ASSERT_EQ(read.size(), 1u);
    // Lf is not used here: this line break is encoded in the value as =0D=0A, and vobject hands it
    // over as CR LF.
    const OracleCard expected = {{"fn", "J\xC3\xBCrgen M\xC3\xBCller"},
                                 {"tel", "555-0101"},
                                 {"fax", "555-0102"},
                                 {"street", "Stra\xC3\x9F"
                                            "e 1\r\nHinterhaus"},
                                 {"email", "jm@example.de"},
                                 {"note", "Caf\xC3\xA9 \xE2\x82\xAC \xC5\x93\r\nend"}};
    EXPECT_EQ(read[0], expected);
    WriteBytes(dir.File("q.qln"), store::BlankFileImage());
    o = Qln({"import", dir.File("q.qln"), dir.File("q.vcf")});
    ASSERT_EQ(o.status, 0) << o.err;
    // The card has both FN and N, and FN wins: from N the name would be "MÜLLER, JÜRGEN". The two
    // calls of at tie the address and the notes to what vobject read from the same file.
    EXPECT_EQ(
        ListingsOf(ReadBytes(dir.File("q.qln"))),
        (std::vector<Fields>{{"J\xC3\x9CRGEN M\xC3\x9CLLER", "", "555-0101", "555-0102",
                              read[0].at("street"), "", "jm@example.de", read[0].at("note")}}));
}

// ---- Against khard and abook --------------------------------------------

bool Have(const char* program) {
    return !testsupport::FindOnPath(program).empty();
}

// The cards of an export, one file each, as a vdir holds them.
void WriteVdir(const TempDir& dir, const std::string& folder, const std::string& cards) {
    std::filesystem::create_directories(dir.File(folder));
    std::size_t at = 0;
    for (int n = 0; at < cards.size(); ++n) {
        // END:VCARD with its CR LF is 11 characters long, so each file gets one whole card and the
        // next search starts at the following BEGIN. The number in the name keeps the files apart.
        const std::size_t end = cards.find("END:VCARD\r\n", at) + 11;
        WriteBytes(dir.File(folder + "/card" + std::to_string(n) + ".vcf"),
                   cards.substr(at, end - at));
        at = end;
    }
}

// The first listing has a phone alone, the second has all eight fields filled. They stand in the
// list's order, so UIDs and entries can be matched by position. The comma in the second name
// matters, as the two programs show such a name in different ways.
const std::vector<Fields> ForOthers = {
    {"ACME PLUMBING", "", "555-0200", "", "", "", "", ""},
    {"SMITH, JOHN", "Plumber", "555-0100", "555-0101", "1 High St", "ex.example", "j@ex.example",
     "a note"},
};

TEST(QlnVcardInterop, KhardListsEveryCardWithItsUidAndTheListingsPhoneFirst) {
    if (!Have("khard"))
        GTEST_SKIP() << "khard is not installed (Debian package khard)";
    for (const char* option : {"--vcard", "--vcard=3.0"}) {
        SCOPED_TRACE(option);
        TempDir dir;
        WriteBytes(dir.File("l.qln"), ListOf(ForOthers));
        const ProcessOutcome o = Qln({"export", option, dir.File("l.qln")});
        ASSERT_EQ(o.status, 0) << o.err;
        // In the order of the export: 0 belongs to ACME PLUMBING and 1 to SMITH, JOHN.
        const std::vector<std::string> uids = TakeUids(o.out).uids;
        ASSERT_EQ(uids.size(), 2u);
        WriteVdir(dir, "book", o.out);
        // The address book is called "list", which is the last column of khard's listing below.
        // /bin/false as the editor ends at once, so no run can stop to wait for one.
        WriteBytes(dir.File("khard.conf"), "[addressbooks]\n[[list]]\npath = " + dir.File("book") +
                                               "\n[general]\neditor = /bin/false\n"
                                               "merge_editor = /bin/false\n");
        auto khard = [&](const std::string& command) {
            // HOME and the configuration both belong to the test, so the user's own address books
            // play no part.
            const ProcessOutcome k = testsupport::RunProgram(
                {"khard", "-c", dir.File("khard.conf"), command, "--parsable"},
                {"HOME=" + dir.Path(), "LC_ALL=C.UTF-8"});
            EXPECT_EQ(k.status, 0) << k.err;
            return k.out;
        };
        // khard shows the given name first, so "SMITH, JOHN" appears as JOHN SMITH, which needs
        // the export to have split the name in N correctly.
        EXPECT_EQ(khard("list"),
                  uids[0] + "\tACME PLUMBING\tlist\n" + uids[1] + "\tJOHN SMITH\tlist\n");
        // The listing's number is the preferred work voice number; khard shows
        // the types of 3.0 as the card writes them.
        const bool v3 = std::string(option) == "--vcard=3.0";
        const std::string phones = khard("phone");
        // In 3.0 the preference is one more type in the TYPE list; in 4.0 it is a parameter of its
        // own, PREF=1. khard's text follows the difference.
        const std::string pref = v3 ? "WORK, VOICE, pref" : "work, voice, pref=1";
        // Each line is looked for on its own, so the order in which khard sorts the numbers does
        // not matter.
        for (const std::string& line :
             {"555-0100\tJOHN SMITH\t" + pref + "\n",
              "555-0101\tJOHN SMITH\t" + std::string(v3 ? "FAX" : "fax") + "\n",
              "555-0200\tACME PLUMBING\t" + pref + "\n"})
            EXPECT_NE(phones.find(line), std::string::npos) << phones;
        // The newline in front demands that another line comes before, so the address must open a
        // line and not stand in the middle of one.
        EXPECT_NE(khard("email").find("\nj@ex.example\tJOHN SMITH\tinternet\n"), std::string::npos);
    }
}

TEST(QlnVcardInterop, AbookReadsThePhoneAndTheOtherFields) {
    if (!Have("abook"))
        GTEST_SKIP() << "abook is not installed (Debian package abook)";
    for (const char* option : {"--vcard", "--vcard=3.0"}) {
        SCOPED_TRACE(option);
        TempDir dir;
        WriteBytes(dir.File("l.qln"), ListOf(ForOthers));
        const ProcessOutcome o = Qln({"export", option, dir.File("l.qln")});
        ASSERT_EQ(o.status, 0) << o.err;
        WriteBytes(dir.File("l.vcf"), o.out);
        // HOME is the test's folder, which keeps the user's own abook files out of the conversion.
        const ProcessOutcome a = testsupport::RunProgram(
            {"abook", "--convert", "--informat", "vcard", "--infile", dir.File("l.vcf"),
             "--outformat", "abook", "--outfile", dir.File("out.abook")},
            {"HOME=" + dir.Path()});
        ASSERT_EQ(a.status, 0) << a.err;
        // The entries below are looked for as unbroken blocks, so a field that is missing or a
        // strange one in between fails the test. The key workphone shows that abook understood the
        // number's work type in both versions.
        const std::string book = ReadBytes(dir.File("out.abook"));
        // abook leaves the escape of a comma in a name as it stands.
        for (const char* entry :
             {"[0]\nname=ACME PLUMBING\nworkphone=555-0200\n",
              "[1]\nname=SMITH\\, JOHN\nemail=j@ex.example\naddress=1 High St\n"
              "workphone=555-0100\nfax=555-0101\nurl=ex.example\nnotes=a note\n"})
            EXPECT_NE(book.find(entry), std::string::npos) << book;
    }
}

} // namespace
