#pragma once
// The letter salutation of an address, generated from its salutation, title
// and surname.

#include <string>
#include <string_view>

namespace addresses {

// The salutation line for `anrede`, `titel` and `name` as they stand in the
// record (blank-padded or not), cut to the 50 characters of the field. The
// salutation is compared in capitals; only "FRAU", "HERR" and "FAMILIE" with
// a name give a personal line, everything else the neutral one. The title
// goes between the opening and the name as it is stored, unless it is
// "(KEIN)" in any case or blank: a blank title must not leave two blanks.
std::string Briefanrede(std::string_view anrede, std::string_view titel, std::string_view name);

// Fills ADR:BRIEFANREDE of the running thread's address from its
// ADR:ANREDE, ADR:TITEL and ADR:NAME.
void GeneriereBriefanrede();

} // namespace addresses
