#pragma once
// Taking a child entry of an address as the address's primary postal
// address, telephone, fax, e-mail, web address or bank connection: by the
// "P" buttons from the child's record buffer, or by a dropped row's text.
// In the address form both change only the thread's ADR buffer and the form
// saves it; the master-detail window writes the address at once
// (StorePrimary).

#include <string_view>

#include "addresses/childlists.h"
#include "core/tables.h"

namespace addresses {

// Copies the child entry in its record buffer into the address's primary
// fields (each cut to the field's width); a cleared buffer blanks them.
// Kinds without primary fields change nothing.
void TakeAsPrimary(ChildKind kind, core::Tables& t);

// Assigns a dropped row's drag text (ChildDragText) to the primary fields,
// by character position.
void DropAsPrimary(ChildKind kind, std::string_view text, core::Tables& t);

inline constexpr const char* PrimaryWriteFailedMessage = "Daten konten nicht geschrieben werden";
inline constexpr const char* PrimaryWriteFailedCaption = "Transaktions Fehler";

// TakeAsPrimary, then the address written at once in a short transaction of
// its own over the address table (waiting up to 2 seconds for it). The ADR
// buffer must hold the address as stored, read under WATCH, so that a
// change another station made meanwhile fails the write (89) instead of
// being overwritten; changes made before that read stay. The change stamps
// are set when the copied fields differ from the stored ones. On any failure
// the transaction message has been shown and nothing is written; false.
bool StorePrimary(ChildKind kind, core::Tables& t);

} // namespace addresses
