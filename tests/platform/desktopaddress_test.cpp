// The addresses the desktop's handlers get for texts anyone may have put in a
// list file.
#include "platform/desktopaddress.h"
#include "support/scopedcodepage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Selects the function under test: Open goes to AddressForOpen, which takes websites and mails,
// and Call to AddressForCall.
enum class Request { Open, Call };

// The text is raw bytes in a code page, while the expected address is plain ASCII with the rest
// escaped as UTF-8. An empty optional is not the same as an empty address: a call without a number
// still gives "tel:".
struct Case {
    const char* what;
    Request request;
    std::string text;
    std::optional<std::string> address; // nothing: refused
};

// Spells out the expected address of a long text whose bytes each grow into an escape: 10000 times
// "%C3%A9" is 60000 characters. A count of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Equal only to another optional without a value. It has to stay above Cases, which copies it,
// because objects of one source file are initialised in the order they are defined.
const std::optional<std::string> Refused;

class DesktopAddress : public ::testing::TestWithParam<Case> {};

// The generated tests are told apart by their index, so the message carries the case's own words.
TEST_P(DesktopAddress, IsBuiltSafely) {
    const Case& c = GetParam();
    const std::optional<std::string> address = c.request == Request::Open
                                                   ? platform::AddressForOpen(c.text)
                                                   : platform::AddressForCall(c.text);
    EXPECT_EQ(address, c.address) << c.what;
}

const Case Cases[] = {
    // Websites: only the web is ever opened.
    {"a website without a scheme", Request::Open, "www.example.com", "http://www.example.com"},
    {"https kept, its scheme in lower case", Request::Open, "HTTPS://Example.com/a?q=1&r=2#top",
     "https://Example.com/a?q=1&r=2#top"},
    {"http in capitals", Request::Open, "HTTP://UPPER.COM", "http://UPPER.COM"},
    {"http in mixed case", Request::Open, "hTtP://www.example.com/Path",
     "http://www.example.com/Path"},
    {"ftp kept", Request::Open, "ftp://host/file", "ftp://host/file"},
    {"ftp in capitals", Request::Open, "FTP://Host/File", "ftp://Host/File"},
    {"a host with a port", Request::Open, "localhost:8080/x", "http://localhost:8080/x"},
    {"a program's own scheme", Request::Open, "ssh://host", "http://ssh://host"},
    {"a script address", Request::Open, "javascript:alert(document.cookie)",
     "http://javascript:alert(document.cookie)"},
    {"a local file", Request::Open, "file:///etc/passwd", "http://file:///etc/passwd"},
    {"a local file in capitals", Request::Open, "FILE:///etc/passwd", "http://FILE:///etc/passwd"},
    {"a path", Request::Open, "/etc/passwd", "http:///etc/passwd"},
    {"what looks like an option", Request::Open, "--help", "http://--help"},
    {"a fragment alone", Request::Open, "#", "http://#"},
    {"an escaped NUL", Request::Open, "%00", "http://%2500"},
    {"an escaped line feed", Request::Open, "www.example.com/%0aX",
     "http://www.example.com/%250aX"},
    {"escapes already there", Request::Open, "www.example.com/a%20b%C3%A9",
     "http://www.example.com/a%20b%C3%A9"},
    {"a lone percent", Request::Open, "www.example.com/100%", "http://www.example.com/100%25"},
    {"spaces and markup", Request::Open, "www.example.com/a b<\"x\">{|}\\^`",
     "http://www.example.com/a%20b%3C%22x%22%3E%7B%7C%7D%5C%5E%60"},
    {"Windows-1252 beyond ASCII", Request::Open, "caf\xE9.example/\x80\xFF",
     "http://caf%C3%A9.example/%E2%82%AC%C3%BF"},
    {"a long website", Request::Open, std::string(10000, 'w'), "http://" + std::string(10000, 'w')},

    // Mails: one recipient, never a header, an attachment or another
    // recipient.
    {"the program's mail request", Request::Open, "mailto: someone@example.com",
     "mailto:someone@example.com"},
    {"headers and an attachment", Request::Open, "mailto: a@b?subject=x&attach=/etc/passwd",
     "mailto:a@b%3Fsubject%3Dx%26attach%3D%2Fetc%2Fpasswd"},
    {"a second recipient", Request::Open, "mailto: a@b,c@d;e@f", "mailto:a@b%2Cc@d%3Be@f"},
    {"a fragment", Request::Open, "mailto: #", "mailto:%23"},
    {"an escape", Request::Open, "mailto: %00", "mailto:%2500"},
    {"upper case, no space", Request::Open, "MAILTO:a+b@example.com", "mailto:a%2Bb@example.com"},
    {"a website naming a mail", Request::Open, "mailto:a@b?attach=/etc/passwd",
     "mailto:a@b%3Fattach%3D%2Fetc%2Fpasswd"},
    {"Windows-1252 beyond ASCII", Request::Open, "mailto: jos\xE9@\x80.example",
     "mailto:jos%C3%A9@%E2%82%AC.example"},
    {"a long address", Request::Open, "mailto: " + std::string(10000, '\xE9'),
     "mailto:" + Repeat("%C3%A9", 10000)},

    // Calls: the number, and nothing that adds a parameter.
    {"a formatted number", Request::Call, "(123) 456-7890", "tel:(123)%20456-7890"},
    {"an international number", Request::Call, "+1 555 0100", "tel:+1%20555%200100"},
    {"no number", Request::Call, "", "tel:"},
    {"parameters", Request::Call, "555-0100;ext=1?x=1&y#z",
     "tel:555-0100%3Bext%3D1%3Fx%3D1%26y%23z"},
    {"a script address", Request::Call, "javascript:alert(1)", "tel:javascript%3Aalert(1)"},
    {"a local file", Request::Call, "file:///etc/passwd", "tel:file%3A%2F%2F%2Fetc%2Fpasswd"},
    {"headers", Request::Call, "a@b?subject=x&attach=/etc/passwd",
     "tel:a%40b%3Fsubject%3Dx%26attach%3D%2Fetc%2Fpasswd"},
    {"a fragment alone", Request::Call, "#", "tel:%23"},
    {"an escape", Request::Call, "%00", "tel:%2500"},
    {"Windows-1252 beyond ASCII", Request::Call, "\x80 5\xB2", "tel:%E2%82%AC%205%C2%B2"},
    {"a long number", Request::Call, std::string(10000, '#'), "tel:" + Repeat("%23", 10000)},

    // A control character anywhere refuses the request.
    {"a line break in a website", Request::Open, "www.example.com\r\nX", Refused},
    {"a tab in a website", Request::Open, "www.example.com\tx", Refused},
    {"a NUL in a website", Request::Open, std::string("www.example.com\0x", 17), Refused},
    {"DEL in a website", Request::Open, "www.example.com\x7F", Refused},
    {"an undefined byte", Request::Open, "www.example.com/\x81", Refused},
    {"a header in a mail", Request::Open, "mailto: a@b\nBcc: c@d", Refused},
    {"a line break in a number", Request::Call, "555\n0100", Refused},
    {"a C1 control in a number", Request::Call, "555\x9D", Refused},
};

// Each row becomes a test of its own, so one wrong address does not hide the rows after it.
INSTANTIATE_TEST_SUITE_P(HostileTexts, DesktopAddress, ::testing::ValuesIn(Cases));

// The texts are in the code page of the locale: a character beyond ASCII
// reaches the address as its UTF-8 bytes, and the second byte of a
// two-byte character is never taken for the ASCII character of its value.
TEST(DesktopAddressCodePage, TextsAreTakenInTheCodePageInForce) {
    {
        // The inner block ends the Cyrillic page before the Japanese one is set, so the two never
        // overlap.
        testsupport::ScopedCodePage cyrillic(1251);
        ASSERT_TRUE(cyrillic.Ok());
        // In code page 1251 byte C0 is U+0410, in UTF-8 D0 90, and E1 is U+0431, in UTF-8 D0 B1.
        // Read as Windows-1252 the same bytes would be accented Latin letters and give C3 80 and
        // C3 A1.
        EXPECT_EQ(platform::AddressForOpen("mailto: \xC0\xE1@example.com"),
                  "mailto:%D0%90%D0%B1@example.com");
        EXPECT_EQ(platform::AddressForOpen("\xC0\xE1.example"), "http://%D0%90%D0%B1.example");
    }
    testsupport::ScopedCodePage japanese(932);
    // Without this page the bytes below would mean other characters, so the test stops here
    // instead of reporting wrong addresses.
    ASSERT_TRUE(japanese.Ok());
    // 0x83 0x5C is one character; 0x5C alone would be a backslash.
    EXPECT_EQ(platform::AddressForCall("\x83\x5C"), "tel:%E3%82%BD");
    // The pair is U+30BD, in UTF-8 E3 82 BD. Escaping byte by byte would end the address in %5C,
    // the escape that a real backslash gets in the table above.
    EXPECT_EQ(platform::AddressForOpen("www.example.com/\x83\x5C"),
              "http://www.example.com/%E3%82%BD");
}

} // namespace
