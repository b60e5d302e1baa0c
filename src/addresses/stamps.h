#pragma once
// The creation and change stamps of an address, set just before it is written.

#include <functional>

#include "core/tables.h"

namespace addresses {

// An insert gets its creation date and time. A change fills a creation
// stamp that is still 0 and then, when the contents differ from the stored
// record (`changed`, asked after that fill, so a filled creation stamp
// counts), gets the change date and time.
void StampAddress(core::Adressen& adr, int request, const std::function<bool()>& changed);
// The same, where whether the contents differ is known beforehand.
inline void StampAddress(core::Adressen& adr, int request, bool changed)
{
    StampAddress(adr, request, std::function<bool()>([changed] { return changed; }));
}

} // namespace addresses
