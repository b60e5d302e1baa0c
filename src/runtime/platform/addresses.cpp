#include "runtime/platform/addresses.h"

#include "runtime/text/characters.h"

#include <QDesktopServices>
#include <QGuiApplication>

#include <exception>
#include <mutex>

namespace runtime::platform {

namespace {

std::mutex& openerMutex()
{
    static std::mutex mutex;
    return mutex;
}

AddressOpener& currentOpener()
{
    static AddressOpener opener;
    return opener;
}

bool desktopOpen(const QUrl& url)
{
    // Without a GUI application there is no desktop to ask (and Qt would abort).
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QDesktopServices::openUrl(url);
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool hasControlCharacters(std::string_view text)
{
    // C0 controls, DEL, C1 controls, U+FFFD and the line and paragraph separators all count as
    // control characters here.
    for (char32_t c : text::toCodePoints(text))
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xFFFD || c == 0x2028 || c == 0x2029)
            return true;
    return false;
}

// "scheme:" at the start of the text, lower-cased; empty when there is none.
// "host:8080/path" names a port, not a scheme.
std::string schemeOf(std::string_view text)
{
    if (text.empty() || !isAsciiLetter(text.front()))
        return {};
    std::size_t i = 1;
    while (i < text.size() && (isAsciiLetter(text[i]) || isAsciiDigit(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
        ++i;
    if (i >= text.size() || text[i] != ':')
        return {};
    std::size_t digits = i + 1;
    while (digits < text.size() && isAsciiDigit(text[digits]))
        ++digits;
    // Example: in "host:8080/path" the scheme stops at index 4 and the digits run to the "/" at
    // index 9, so this is a port and the result is empty; "mailto:x" has no digits and gives
    // "mailto".
    const bool port = digits > i + 1 && (digits == text.size() || text[digits] == '/' || text[digits] == '?' || text[digits] == '#');
    if (port)
        return {};
    std::string scheme(text.substr(0, i));
    for (char& c : scheme)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return scheme;
}

// A tel: address with its number whole: "#" would start a fragment and cut
// the number there, and a blank or "/" has no place in one; all but digits
// and the dialling and visual characters are percent-encoded.
QUrl telAddress(std::string_view number)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text = "tel:";
    for (char c : number) {
        const auto byte = static_cast<unsigned char>(c);
        if (isAsciiDigit(c) || std::string_view("+*-.()").find(c) != std::string_view::npos) {
            text.push_back(c);
        } else {
            text.push_back('%');
            // Every other byte becomes two upper-case hex digits: a blank becomes "%20" and "#"
            // becomes "%23", so "0621 12#3" gives "tel:0621%2012%233".
            text.push_back(hex[byte >> 4]);
            text.push_back(hex[byte & 0x0F]);
        }
    }
    // Every byte outside the kept set is encoded, so the text is ASCII and Latin-1 decoding leaves
    // it unchanged.
    return QUrl(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
}

std::optional<QUrl> webAddress(const QString& text)
{
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

bool isTelephoneCharacter(char c)
{
    return isAsciiDigit(c) || std::string_view("+*#()-/. ").find(c) != std::string_view::npos;
}

bool isTelephoneNumber(std::string_view number)
{
    // A leading "-" or the lack of any digit refuses the text: "-123" and "()" are not numbers.
    if (number.empty() || number.front() == '-')
        return false;
    bool digit = false;
    for (char c : number) {
        if (!isTelephoneCharacter(c))
            return false;
        digit = digit || isAsciiDigit(c);
    }
    return digit;
}

std::optional<QUrl> checkedAddress(std::string_view raw)
{
    const std::string_view text = text::clipLeft(text::clip(raw));
    if (text.empty() || text.front() == '-' || hasControlCharacters(text)
        || text.find('\\') != std::string_view::npos)
        return std::nullopt;
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const std::string scheme = schemeOf(text);
    if (scheme == "http" || scheme == "https")
        return webAddress(qtext);
    if (scheme == "mailto") {
        // The first seven bytes are "mailto:" in any letter case, because schemeOf found the colon
        // at index 6.
        const std::string_view rest = text.substr(7);
        if (rest.empty() || rest.front() == '-')
            return std::nullopt;
        QUrl url(qtext, QUrl::TolerantMode);
        if (!url.isValid())
            return std::nullopt;
        return url;
    }
    if (scheme == "tel") {
        const std::string_view number = text.substr(4);
        if (!isTelephoneNumber(number))
            return std::nullopt;
        return telAddress(number);
    }
    if (!scheme.empty())
        return std::nullopt;
    // A bare host name: it must start like one.
    if (!isAsciiLetter(text.front()) && !isAsciiDigit(text.front()) && static_cast<unsigned char>(text.front()) < 0x80)
        return std::nullopt;
    return webAddress(QStringLiteral("http://") + qtext);
}

bool openWithDesktop(const QUrl& url)
{
    AddressOpener opener;
    {
        std::lock_guard lock(openerMutex());
        opener = currentOpener();
    }
    try {
        // An exception from an opener ends as false, which keeps openAddress from throwing.
        return opener ? opener(url) : desktopOpen(url);
    } catch (const std::exception&) {
        return false;
    }
}

OpenResult openAddress(std::string_view text)
{
    const auto url = checkedAddress(text);
    if (!url)
        return OpenResult::Refused;
    return openWithDesktop(*url) ? OpenResult::Opened : OpenResult::Failed;
}

void setAddressOpener(AddressOpener opener)
{
    std::lock_guard lock(openerMutex());
    currentOpener() = std::move(opener);
}

ScopedAddressOpener::ScopedAddressOpener(AddressOpener opener)
{
    std::lock_guard lock(openerMutex());
    // Saving the old opener and installing the new one under a single lock keeps a concurrent
    // setAddressOpener from landing between the two steps. The destructor puts the saved opener
    // back, so nested scopes unwind in reverse order.
    previous_ = std::move(currentOpener());
    currentOpener() = std::move(opener);
}

ScopedAddressOpener::~ScopedAddressOpener() { setAddressOpener(std::move(previous_)); }

} // namespace runtime::platform
