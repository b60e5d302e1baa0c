#pragma once
// Taking a child entry of an address as the address's primary postal
// address, telephone, fax, e-mail, web address or bank connection: by the
// "P" buttons from the child's record buffer, or by a dropped row's text.
// Both change only the thread's ADR buffer; the form saves it.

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

} // namespace addresses
