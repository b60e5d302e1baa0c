/*
 * Sets an address's creation and change stamps from a single reading of the date and the clock.
 * Requests other than insert and change leave the address untouched.
 */
#include "addresses/stamps.h"

#include "runtime/text/dates.h"

namespace addresses {

void StampAddress(core::Adressen& adr, int request, const std::function<bool()>& changed)
{
    const std::int32_t today = runtime::text::today();
    const std::int32_t now = runtime::text::clockTime();
    if (request == core::InsertRecord) {
        adr.ERFASSTAM = today;
        adr.ERFASSTUM = now;
    } else if (request == core::ChangeRecord) {
        // Each half is filled on its own, so a record with a date but a time of 0 keeps its date.
        if (adr.ERFASSTAM == 0)
            adr.ERFASSTAM = today;
        if (adr.ERFASSTUM == 0)
            adr.ERFASSTUM = now;
        if (changed()) {
            adr.GEAENDERTAM = today;
            adr.GEAENDERTUM = now;
        }
    }
}

} // namespace addresses
