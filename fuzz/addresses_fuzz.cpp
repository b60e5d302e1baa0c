// Web, mail and telephone addresses from shared table files: what passes the
// checks and reaches the desktop's handler or the dial command is a well-formed
// address of an allowed kind, with nothing in it a handler could misread.
// The input is five lines: an address, then the number, caller, called party
// and comment of a call request.
#include <QByteArray>
#include <QUrl>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzzsupport.h"
#include "runtime/platform/addresses.h"
#include "runtime/platform/telephony.h"
#include "runtime/text/characters.h"

namespace {
using fuzzsupport::expect;
using fuzzsupport::takeLine;
using namespace runtime::platform;

// Counts C0 controls (below 0x20), DEL (0x7F) and C1 controls (0x80 to 0x9F) as control
// characters. Because it tests code points and not bytes, the bytes of a multi-byte letter, which
// are 0x80 or above, are not taken for C1 controls.
bool hasControlCharacters(std::string_view text)
{
    for (char32_t c : runtime::text::toCodePoints(text))
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            return true;
    return false;
}

// What a handler receives: no blank or control byte, the same address when
// read again strictly, and nothing a program could take for an option.
void expectHandedSafely(const QUrl& url)
{
    expect(url.isValid(), "a handed address is valid");
    // The checks run on the encoded form, since that is what a handler is given. Every byte must
    // be above 0x20 and not 0x7F, so blanks and controls may appear only percent-encoded.
    const QByteArray encoded = url.toEncoded();
    for (const char c : encoded)
        expect(static_cast<unsigned char>(c) > 0x20 && c != 0x7F, "a handed address holds no blank or control byte");
    // A leading "-" could be read as an option by a program that gets the address as an argument.
    expect(!encoded.startsWith('-'), "a handed address does not start with \"-\"");
    // A strict reading rejects what a tolerant one would repair. Reading the encoded form again in
    // StrictMode therefore shows that it is well formed and keeps its scheme.
    const QUrl again = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    expect(again.isValid() && again.scheme() == url.scheme(), "a handed address reads again as the same kind");
    // A '#' or '?' in a number must have been encoded, not turned into a fragment or query that
    // splits the number.
    if (url.scheme() == QLatin1String("tel"))
        expect(!url.hasFragment() && !url.hasQuery(), "the whole number stays in a tel: address");
}

// Holds each text of a request to its own limit, counted in characters and not bytes. The same
// check runs on what the dial command receives.
void checkRequest(const CallRequest& request)
{
    // The pairs point into `request` and do not copy it, so `request` must outlive the loop.
    const std::pair<const std::string*, std::size_t> texts[] = {{&request.number, kMaxNumberLength},
                                                                {&request.caller, kMaxCallerLength},
                                                                {&request.calledParty, kMaxCalledPartyLength},
                                                                {&request.comment, kMaxCommentLength}};
    for (const auto& [text, limit] : texts) {
        expect(runtime::text::characterCount(*text) <= limit, "a request's text keeps its length");
        expect(!hasControlCharacters(*text), "a request's text holds no control characters");
        expect(text->empty() || (text->front() != ' ' && text->back() != ' '), "a request's text has no blanks around it");
    }
}

} // namespace

// The comment takes everything after the fourth line end, so it may hold line ends. checkRequest
// then requires that makeCallRequest has removed them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest = fuzzsupport::bytes(data, size);
    const std::string_view address = takeLine(rest);
    const std::string_view number = takeLine(rest), caller = takeLine(rest), calledParty = takeLine(rest);
    const std::string_view comment = rest;

    // While `opener` lives, each handed address goes to this callback, which checks it and counts
    // it.
    int opened = 0;
    ScopedAddressOpener opener([&](const QUrl& url) {
        expectHandedSafely(url);
        ++opened;
        return true;
    });
    // checkedAddress and openAddress must agree. An address that passes is opened exactly once,
    // and one that fails is refused without reaching the handler.
    if (const std::optional<QUrl> url = checkedAddress(address)) {
        const QString scheme = url->scheme();
        expect(scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel",
               "only web, mail and telephone addresses pass");
        // The prefix "http" covers http and https, the only passing schemes that start with it.
        if (scheme.startsWith(QLatin1String("http")))
            expect(!url->host().isEmpty(), "a web address names a host");
        expect(openAddress(address) == OpenResult::Opened && opened == 1, "a checked address is handed on once");
    } else {
        expect(openAddress(address) == OpenResult::Refused && opened == 0, "a refused address reaches no handler");
    }

    // The request is made whether the number is plausible or not, so makeCallRequest and
    // requestCall must cope with any number.
    const bool plausible = isTelephoneNumber(number);
    expect(!plausible || (number.front() != '-' && number.find_first_of("0123456789") != std::string_view::npos),
           "a telephone number has a digit and does not start with \"-\"");
    const CallRequest request = makeCallRequest(number, caller, calledParty, comment);
    checkRequest(request);

    // Through the desktop's tel: handler, then through a dial command.
    opened = 0;
    ::unsetenv("KORVINDAL_DIAL_COMMAND");
    // With the dial variable unset, the call goes to the tel: handler. `opened` was reset so that
    // it counts this call alone.
    const CallResult viaDesktop = requestCall(request);
    expect((viaDesktop == CallResult::Handed) == (opened == 1), "a call goes to the tel: handler exactly when handed");

    ::setenv("KORVINDAL_DIAL_COMMAND", "/usr/local/bin/dial --line 1", 1);
    int launched = 0;
    ScopedCommandLauncher launcher([&](const std::string& program, const std::vector<std::string>& arguments) {
        expect(program == "/usr/local/bin/dial", "the dial command's program is the configured one");
        CallRequest handed;
        const std::size_t n = arguments.size();
        // Only the last four arguments are the request, so the configured arguments come first.
        // For example, "--line" and "1" make n = 6, and the texts are arguments 2 to 5.
        expect(n >= 4, "the dial command receives the request's four texts");
        handed = CallRequest{arguments[n - 4], arguments[n - 3], arguments[n - 2], arguments[n - 1]};
        checkRequest(handed);
        expect(isTelephoneNumber(handed.number), "only a telephone number is dialled");
        ++launched;
        return true;
    });
    const CallResult viaCommand = requestCall(request);
    // Both ways must give the same answer, so whether a call is accepted depends on the request
    // alone and not on the way it is handed.
    expect(viaCommand == viaDesktop, "both ways accept and refuse the same requests");
    expect((viaCommand == CallResult::Handed) == (launched == 1), "the dial command starts exactly when handed");
    ::unsetenv("KORVINDAL_DIAL_COMMAND");
    return 0;
}
