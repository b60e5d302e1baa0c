/*
 * Copies a child entry into the primary fields of an address, either from the child's record
 * buffer or from a fixed-width drag text that is cut apart by character position; StorePrimary
 * then writes the address in its own transaction. Only the t.ADR buffer changes, and the kinds
 * without primary fields fall through untouched.
 */
#include "addresses/primary.h"

#include <string>

#include "addresses/slices.h"
#include "addresses/stamps.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/table.h"
#include "runtime/ui/dialogs.h"

namespace addresses {

void TakeAsPrimary(ChildKind kind, core::Tables& t)
{
    core::Adressen& adr = t.ADR;
    switch (kind) {
    case ChildKind::Postal:
        adr.LANDESID = t.ADRADR.LANDESID.get();
        adr.BUNDESLAND = t.ADRADR.BUNDESLAND.get();
        adr.STRASSE = t.ADRADR.STRASSE.get();
        adr.STRASSE2 = t.ADRADR.STRASSE2.get();
        adr.PLZ = t.ADRADR.PLZ.get();
        adr.POSTFACH = t.ADRADR.POSTFACH.get();
        adr.ORT = t.ADRADR.ORT.get();
        break;
    case ChildKind::Phone: adr.TEL = t.ADRPHO.NUMMER.get(); break;
    case ChildKind::Fax: adr.FAX = t.ADRFAX.NUMMER.get(); break;
    case ChildKind::EMail: adr.EMAIL = t.ADREMA.ADRESSE.get(); break;
    case ChildKind::Web: adr.WWW = t.ADRWEB.URL.get(); break;
    case ChildKind::Bank:
        adr.BANKVERBINDUNG1 = t.ADRBANK.BANK.get();
        adr.BLZ1 = t.ADRBANK.BLZ.get();
        adr.KTONR1 = t.ADRBANK.KONTONR.get();
        break;
    // Contact, Date and User entries have no primary field.
    default: break;
    }
}

void DropAsPrimary(ChildKind kind, std::string_view text, core::Tables& t)
{
    core::Adressen& adr = t.ADR;
    switch (kind) {
    case ChildKind::Postal:
        // Each start is the previous start plus its width: Land 1 (5), Bundesland 6 (30), Strasse
        // 36, Strasse2 66, PLZ 96 (5), Postfach 101 (10), Ort 111.
        adr.LANDESID = Slice(text, 1, 5);
        adr.BUNDESLAND = Slice(text, 6, 30);
        adr.STRASSE = Slice(text, 36, 30);
        adr.STRASSE2 = Slice(text, 66, 30);
        adr.PLZ = Slice(text, 96, 5);
        adr.POSTFACH = Slice(text, 101, 10);
        adr.ORT = Slice(text, 111, 30);
        break;
    case ChildKind::Bank:
        // Bank 30 characters from 1, BLZ 20 from 31, account 20 from 51.
        adr.BANKVERBINDUNG1 = Slice(text, 1, 30);
        adr.BLZ1 = Slice(text, 31, 20);
        adr.KTONR1 = Slice(text, 51, 20);
        break;
    // Single-field kinds take the whole text as it came.
    case ChildKind::Phone: adr.TEL = text; break;
    case ChildKind::Fax: adr.FAX = text; break;
    case ChildKind::EMail: adr.EMAIL = text; break;
    case ChildKind::Web: adr.WWW = text; break;
    default: break;
    }
}

namespace {

// Shows the message and yields false, so the callers can return its result directly.
bool writeFailed()
{
    runtime::ui::MESSAGE(PrimaryWriteFailedMessage, PrimaryWriteFailedCaption);
    return false;
}

} // namespace

bool StorePrimary(ChildKind kind, core::Tables& t)
{
    namespace st = runtime::storage;
    // A copy of the address as it was read, taken before the copy into it, to tell whether
    // anything changed.
    core::Adressen stored;
    stored.assign(t.ADR);
    TakeAsPrimary(kind, t);
    // Taking an entry that is already primary writes the address with no new change stamp.
    if (!t.ADR.sameValues(stored))
        StampAddress(t.ADR, core::ChangeRecord, true);
    st::TableFile& file = t.file(core::TableId::Adressen);
    // Opens a transaction over the address file alone; the 2 is the wait in seconds.
    if (st::LOGOUT(2, {&file}) != st::NoError)
        return writeFailed();
    // The transaction is open at this point, so a failed put must be rolled back.
    if (file.put() != st::NoError) {
        writeFailed();
        st::ROLLBACK();
        return false;
    }
    // A failed COMMIT leaves nothing written either.
    if (st::COMMIT() != st::NoError)
        return writeFailed();
    return true;
}

} // namespace addresses
