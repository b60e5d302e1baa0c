#pragma once
// The contacts list `BrowseMitarbeiter`: every contact person of every
// address in one read-only list, each with the first name, name and company
// of the address it belongs to. Two orders (by contact number and by name)
// with their locators; nothing can be added, changed or deleted here. Only
// one contacts list is open in the whole program: a second start opens
// nothing.

#include "runtime/ui/window.h"

namespace addresses {

namespace MitarbeiterWindow {
inline constexpr int AddressGroup = 1;
inline constexpr int FindImage = 2;
inline constexpr int Vorname = 3; // the selected contact's address
inline constexpr int Name = 4;
inline constexpr int Firma = 5;
inline constexpr int Sheet = 6;
inline constexpr int NumberTab = 7; // order 2: the contact's own number
inline constexpr int NameTab = 8;   // order 1
inline constexpr int Locator = 9;   // on the "Name" tab: what has been typed
inline constexpr int List = 10;
inline constexpr int Close = 11;
} // namespace MitarbeiterWindow

// The kind of core::SingleInstance that keeps the contacts list single.
inline constexpr const char* MitarbeiterKind = "BrowseMitarbeiter";

runtime::ui::WindowDecl BrowseMitarbeiterWindow();

// Hands back GlobalResponse 2 always.
void BrowseMitarbeiter();

} // namespace addresses
