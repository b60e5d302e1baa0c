#pragma once
// The further postal address form UpdateAdressAdress: one more postal
// address of an address, auto-numbered, its country and state chosen from
// the country and state tables.

#include "runtime/ui/window.h"

namespace addresses {

namespace AnschriftForm {
inline constexpr int Sheet = 1;
inline constexpr int Tab = 2;
inline constexpr int IdPrompt = 3;
inline constexpr int Id = 4;
inline constexpr int NumberPrompt = 5;
inline constexpr int Number = 6;
inline constexpr int LandPrompt = 7;
inline constexpr int Land = 8;
inline constexpr int BundeslandPrompt = 9;
inline constexpr int Bundesland = 10;
inline constexpr int StrassePrompt = 11;
inline constexpr int Strasse = 12;
inline constexpr int Strasse2Prompt = 13;
inline constexpr int Strasse2 = 14;
inline constexpr int PlzPrompt = 15;
inline constexpr int Plz = 16;
inline constexpr int PostfachPrompt = 17;
inline constexpr int Postfach = 18;
inline constexpr int OrtPrompt = 19;
inline constexpr int Ort = 20;
inline constexpr int TypPrompt = 21;
inline constexpr int Typ = 22;
inline constexpr int Save = 23;
inline constexpr int Cancel = 24;
} // namespace AnschriftForm

runtime::ui::WindowDecl UpdateAdressAdressWindow();
void UpdateAdressAdress();

} // namespace addresses
