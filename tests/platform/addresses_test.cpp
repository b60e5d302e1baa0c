/*
 * Checks that openAddress turns typed text into a URL and hands it to the desktop only for web,
 * mail and telephone addresses. Each case puts a recording handler in place through
 * ScopedAddressOpener, so the test sees which URL, if any, would have been opened. A second test
 * covers a handler that returns false, one that throws, and the desktop's own handler with no GUI
 * application; each must come back as OpenResult::Failed.
 */
#include "runtime/platform/addresses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace runtime::platform;

namespace {

// One row of the table: the text as typed and the expected URL in its fully encoded form.
struct AddressCase {
    const char* text;
    const char* opened; // nullptr: refused, nothing reaches the desktop
};

TEST(OpenAddress, OnlyWebMailAndTelephoneAddressesReachTheDesktop)
{
    const AddressCase cases[] = {
        {"http://www.example.de", "http://www.example.de"},
        {"https://www.example.de/kontakt?x=1#oben", "https://www.example.de/kontakt?x=1#oben"},
        {"HTTP://WWW.EXAMPLE.DE/Pfad", "http://www.example.de/Pfad"},
        {"http://www.example.de/seite mit blank", "http://www.example.de/seite%20mit%20blank"},
        {"www.example.de                        ", "http://www.example.de"},
        {"  www.example.de/kontakt", "http://www.example.de/kontakt"},
        {"example.de:8080/x", "http://example.de:8080/x"},
        {"localhost:8080", "http://localhost:8080"},
        {"müller-bau.de", "http://xn--mller-bau-q9a.de"},
        {"mailto:info@example.de", "mailto:info@example.de"},
        {"mailto:info@example.de?subject=Hallo", "mailto:info@example.de?subject=Hallo"},
        {"tel:+49 621 12345", "tel:+49%20621%2012345"},
        // A "#" would start a fragment and cut the number there.
        {"tel:*31#0621 1", "tel:*31%230621%201"},
        {"tel:(0621) 123-45/6#", "tel:(0621)%20123-45%2F6%23"},
        // Refused: empty, the primed "http://", other schemes, paths, tricks.
        {"", nullptr},
        {"     ", nullptr},
        {"http://", nullptr},
        {"http:///etc/passwd", nullptr},
        {"file:///etc/passwd", nullptr},
        {"FILE:/etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"JavaScript:alert(1)", nullptr},
        {"data:text/html,<b>x</b>", nullptr},
        {"smb://server/share", nullptr},
        {"ftp://example.de", nullptr},
        {"vbscript:x", nullptr},
        {"C:\\Windows\\notepad.exe", nullptr},
        {"\\\\server\\share", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"~/bin/programm", nullptr},
        {"./programm", nullptr},
        {"../programm", nullptr},
        {"-e rm", nullptr},
        {"--help", nullptr},
        {"http://example.de\n/x", nullptr},
        {"http://example.de\t", nullptr},
        {"www.example.de\x7f", nullptr},
        {"http:\\\\example.de", nullptr},
        {"mailto:", nullptr},
        {"tel:", nullptr},
        {"tel:;rm -rf", nullptr},
        {"tel:abc", nullptr},
        {"tel:-123", nullptr},
        {"exa mple.de", nullptr},
    };
    // Each row gets a fresh vector and opener, so a URL recorded for one case cannot be counted
    // against the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        std::vector<QUrl> opened;
        // The handler records the URL and reports success. It stays in place only until the end of
        // this loop body.
        ScopedAddressOpener opener([&](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        const OpenResult result = openAddress(c.text);
        if (c.opened) {
            EXPECT_EQ(result, OpenResult::Opened);
            // Exactly one call is expected: an accepted address is handed over once, not retried.
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded).toStdString(), c.opened);
        } else {
            EXPECT_EQ(result, OpenResult::Refused);
            // A refused text must not reach the handler at all, not even as a failed attempt.
            EXPECT_TRUE(opened.empty());
        }
    }
}

TEST(OpenAddress, FailureOfTheHandlerIsReportedNotThrown)
{
    {
        ScopedAddressOpener opener([](const QUrl&) { return false; });
        EXPECT_EQ(openAddress("www.example.de"), OpenResult::Failed);
    }
    {
        // The exception must not escape openAddress. It has to be turned into Failed, just as a
        // handler that returns false is.
        ScopedAddressOpener opener([](const QUrl&) -> bool { throw std::runtime_error("no desktop"); });
        EXPECT_EQ(openAddress("www.example.de"), OpenResult::Failed);
    }
    // Without a GUI application (as here) the desktop's own handler answers failure.
    EXPECT_EQ(openAddress("www.example.de"), OpenResult::Failed);
}

} // namespace
