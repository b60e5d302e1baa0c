#pragma once
// The address categories: the list BrowseAdressKategorie (which hides "Aus"
// and "Unbekannt") and the form UpdateAdressKategorie with its audit stamps.

#include "runtime/ui/window.h"

namespace lookups {

namespace KategorieForm {
inline constexpr int Sheet = 1;
inline constexpr int Tab = 2;
inline constexpr int Prompt = 3;
inline constexpr int Entry = 4;
inline constexpr int StampGroup = 5;
inline constexpr int InsertedPrompt = 6;
inline constexpr int InsertDate = 7;
inline constexpr int InsertTime = 8;
inline constexpr int ChangedPrompt = 9;
inline constexpr int ChangeDate = 10;
inline constexpr int ChangeTime = 11;
inline constexpr int Save = 12;
inline constexpr int Cancel = 13;
inline constexpr int DeleteImage = 14;
} // namespace KategorieForm

runtime::ui::WindowDecl BrowseAdressKategorieWindow();
runtime::ui::WindowDecl UpdateAdressKategorieWindow();

void BrowseAdressKategorie();
void UpdateAdressKategorie();

} // namespace lookups
