#pragma once
// Opening a web, mail or telephone address with the desktop's handler.
//
// Addresses come from table files in a shared folder that anyone with access
// to it can write, so what is handed to the desktop is checked first. Only
// these pass:
//   http://... and https://...  with a host
//   a bare host name ("www.example.de/kontakt", "example.de:8080")
//                                 which gets "http://" in front
//   mailto:...                    with something after the colon
//   tel:...                       with a number after the colon
// Everything else is refused and never reaches the desktop: another scheme
// ("file:", "javascript:", "smb:", "C:\..."), a path ("/etc", "~/x",
// "\\server\share"), control characters, backslashes, a leading "-" (which a
// handler program could read as an option), an empty address.
//
// The desktop's handler is QDesktopServices::openUrl; tests replace it with
// setAddressOpener and look at what would have been opened.

#include <QUrl>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace runtime::platform {

enum class OpenResult {
    Opened,  // handed to the desktop's handler, which took it
    Refused, // not an address we hand on
    Failed,  // the desktop has no handler, or it did not take the address
};

// The address as it would be handed on, or std::nullopt when it is refused.
// Blanks around the text (fixed-width fields) are ignored.
std::optional<QUrl> checkedAddress(std::string_view text);

// A telephone number as people write it: digits with "+", "*", "#", "(",
// ")", "-", "/", "." and blanks, at least one digit, not starting with "-".
bool isTelephoneNumber(std::string_view number);
// One of the characters such a number is written with.
bool isTelephoneCharacter(char c);

// Checks the address and hands it to the opener. Never throws.
OpenResult openAddress(std::string_view text);

using AddressOpener = std::function<bool(const QUrl&)>;
// Replaces the desktop's handler; an empty function restores it.
void setAddressOpener(AddressOpener opener);

class ScopedAddressOpener {
public:
    explicit ScopedAddressOpener(AddressOpener opener);
    ~ScopedAddressOpener();
    ScopedAddressOpener(const ScopedAddressOpener&) = delete;
    ScopedAddressOpener& operator=(const ScopedAddressOpener&) = delete;

private:
    AddressOpener previous_;
};

// The opener in use (for the telephony request's tel: hand-off).
bool openWithDesktop(const QUrl& url);

} // namespace runtime::platform
