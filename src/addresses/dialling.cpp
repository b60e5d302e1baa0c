/*
 * Reads the owner's name from the Familie table and builds a call request from it, the number, the
 * address buffer's name and a comment, then hands the request to the platform. OpenWebAddress
 * trims the address, turns tel: away and maps the platform's answer onto WebResult.
 */
#include "addresses/dialling.h"

#include <cctype>

#include "core/openchecked.h"
#include "core/tables.h"
#include "runtime/platform/addresses.h"
#include "runtime/storage/errors.h"
#include "runtime/text/characters.h"

namespace addresses {

namespace platform = runtime::platform;

std::string OwnerName()
{
    core::Tables& t = core::tables();
    core::TableUse use{core::TableId::Familie};
    runtime::storage::TableFile& file = t.file(core::TableId::Familie);
    // set followed by next reads the first record; any read error yields an empty name.
    file.set();
    // A failed read leaves the buffer as it was: that is not the owner's name.
    if (file.next() != runtime::storage::NoError)
        return {};
    return std::string(runtime::text::clip(t.FAM.NAME.get()));
}

platform::CallRequest DialRequest(std::string_view number, std::string_view comment)
{
    const std::string caller = OwnerName();
    return platform::makeCallRequest(number, caller, core::tables().ADR.NAME.get(), comment);
}

platform::CallResult Dial(std::string_view number, std::string_view comment)
{
    return platform::requestCall(DialRequest(number, comment));
}

WebResult OpenWebAddress(std::string_view address)
{
    // The desktop would dial a tel: address: a web button never does.
    std::string_view text = runtime::text::clipLeft(runtime::text::clip(address));
    // The check is case-insensitive after trimming. " TEL:0" is refused, but "telnet:x" is not,
    // since its fourth character is not a colon.
    if (text.size() >= 4 && std::tolower(static_cast<unsigned char>(text[0])) == 't'
        && std::tolower(static_cast<unsigned char>(text[1])) == 'e'
        && std::tolower(static_cast<unsigned char>(text[2])) == 'l' && text[3] == ':')
        return WebResult::Refused;
    switch (platform::openAddress(text)) {
    case platform::OpenResult::Opened: return WebResult::Opened;
    case platform::OpenResult::Refused: return WebResult::Refused;
    // Failed, and any value outside the three, ends in WebResult::Failed.
    case platform::OpenResult::Failed: break;
    }
    return WebResult::Failed;
}

} // namespace addresses
