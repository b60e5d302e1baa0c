#pragma once
// The nine child lists as the master-detail address window shows them.
//
// They are the address form's kinds (same tables, owners and detail forms,
// childlists.h) with that window's labels, rows, formats and status texts;
// there no list holds an entry before a delete, offers a right-button menu
// item or is a drag source. Every list ends with the owning address number;
// the bank list's row carries the entry's notes, which the window shows
// under it.

#include <array>

#include "addresses/childlists.h"

namespace addresses {

const AdressChildListDecl& MasterChildList(ChildKind kind);

// The order in which the window checks and synchronises its child lists.
inline constexpr std::array<ChildKind, ChildKindCount> MasterListOrder{
    ChildKind::Contact, ChildKind::Phone, ChildKind::Fax,  ChildKind::EMail,  ChildKind::Web,
    ChildKind::Date,    ChildKind::User,  ChildKind::Bank, ChildKind::Postal,
};

} // namespace addresses
