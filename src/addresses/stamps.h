#pragma once
// The creation and change stamps of an address, set just before it is written.

#include "core/tables.h"

namespace addresses {

// An insert gets its creation date and time. A change fills a creation
// stamp that is still 0 and, when the contents differ from the stored
// record (`changed`), gets the change date and time.
void StampAddress(core::Adressen& adr, int request, bool changed);

} // namespace addresses
