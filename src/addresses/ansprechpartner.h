/*
 * Control numbers of the contact form, used both when its window is declared and when the record
 * form binds fields, buttons, sheet and delete image to them. The two functions declare that
 * window and run the form.
 */
#pragma once
// The contact person form UpdateAnsprechpartner: one contact of an address,
// auto-numbered, its telephone primed from the address's own number.

#include "runtime/ui/window.h"

namespace addresses {

namespace KontaktForm {
inline constexpr int Sheet = 1;
inline constexpr int GeneralTab = 2;
inline constexpr int NotesTab = 3;
// Each field's number is its prompt's number plus one, from NumberPrompt 4/Number 5 to EMailPrompt
// 22/EMail 23. The window's entry loop takes the field number from the prompt this way, so each
// pair must stay adjacent.
inline constexpr int NumberPrompt = 4;
inline constexpr int Number = 5;
inline constexpr int AnredePrompt = 6;
inline constexpr int Anrede = 7;
inline constexpr int TitelPrompt = 8;
inline constexpr int Titel = 9;
inline constexpr int VornamePrompt = 10;
inline constexpr int Vorname = 11;
inline constexpr int NamePrompt = 12;
inline constexpr int Name = 13;
inline constexpr int AbteilungPrompt = 14;
inline constexpr int Abteilung = 15;
inline constexpr int PositionPrompt = 16;
inline constexpr int Position = 17;
inline constexpr int TelefonPrompt = 18;
inline constexpr int Telefon = 19;
inline constexpr int FaxPrompt = 20;
inline constexpr int Fax = 21;
inline constexpr int EMailPrompt = 22;
inline constexpr int EMail = 23;
inline constexpr int Notes = 24;
inline constexpr int PartnerNumber = 25; // hidden
inline constexpr int DeleteImage = 26;
inline constexpr int Save = 27;
inline constexpr int Cancel = 28;
} // namespace KontaktForm

runtime::ui::WindowDecl UpdateAnsprechpartnerWindow();
void UpdateAnsprechpartner();

} // namespace addresses
