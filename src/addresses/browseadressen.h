#pragma once
// The standard address table `BrowseAdressen`: the address list with the
// buttons that act on it. The frame starts it on a thread of its own; several
// may be open at once, each with its own list, filter and marks.

#include <string>

#include "core/forms/controls.h"
#include "runtime/ui/window.h"

namespace addresses {

// Control numbers of the window.
namespace AdressenWindow {
inline constexpr int Exit = 1;
inline constexpr int Emergency = 2;
inline constexpr int Unmark = 3;
inline constexpr int Export = 4;
inline constexpr int SortPanel = 5;
inline constexpr int SortChoice = 6;
inline constexpr int ButtonPanel = 7;
inline constexpr int KeyImage = 8;
inline constexpr int List = 9;
inline constexpr int Insert = 10;
inline constexpr int Change = 11;
inline constexpr int Delete = 12;
inline constexpr int Sheet = 13;
inline constexpr int FirstTab = 14;   // tabs 14, 16, ... 48
inline constexpr int FirstEntry = 15; // entries 15, 17, ... 49
inline constexpr int CategoryChoice = 50;
inline constexpr int FullAddress = 51;
inline constexpr int Print = 52;
inline constexpr int FindImage = 53;
inline constexpr int FilterPanel = 54;
inline constexpr int FilterOff = 55;
inline constexpr int FullName = 56;
inline constexpr int FilterLabel = 57;
inline constexpr int Mark = 58;
inline constexpr int MarkAll = 59;
inline constexpr int UnmarkAll = 60;
inline constexpr int FilterOn = 61;
inline constexpr int Dial = 62;
inline constexpr int Select = 63;

constexpr int tab(int sortTab) { return FirstTab + 2 * (sortTab - 1); }
constexpr int entry(int sortTab) { return FirstEntry + 2 * (sortTab - 1); }
} // namespace AdressenWindow

inline constexpr const char* AdressenWindowLabel = core::QuickWindowLabel;

// The window as declared; the two display strings show these texts.
runtime::ui::WindowDecl BrowseAdressenWindow(std::string& fullAddress, std::string& fullName);

// The window procedure. Hands back GlobalResponse 1 when an address was
// taken over with "&Uebernehmen" (select mode), else 2.
void BrowseAdressen();

} // namespace addresses
