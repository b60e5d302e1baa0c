#pragma once
// The address form UpdateAdressen: one address with everything that belongs
// to it, on seven tabs; the nine child lists edit the address's entries
// through their own small forms at once, while the address itself is written
// by "Speichern".
//
// Called with GlobalRequest 1 (insert), 2 (change) or 3 (delete) on the
// caller's thread; hands back GlobalResponse. An insert stores the new
// address number before the window opens, so that child entries belong to it
// from the start; giving the insert up deletes the address with every child
// entry added meanwhile, in one transaction.

#include "addresses/childlists.h"
#include "runtime/ui/window.h"

namespace addresses {

namespace AdressForm {
inline constexpr int Sheet = 1;
inline constexpr int GeneralTab = 2;
inline constexpr int PostalTab = 3;
inline constexpr int CommunicationTab = 4;
inline constexpr int BankTab = 5;
inline constexpr int ContactsTab = 6;
inline constexpr int OtherTab = 7;
inline constexpr int NotesTab = 8;
inline constexpr int Save = 9;
inline constexpr int Cancel = 10;
inline constexpr int TrashImage = 11;

// "&Allgemein"
inline constexpr int NumberPrompt = 12;
inline constexpr int Number = 13;
inline constexpr int InternIdPrompt = 14;
inline constexpr int InternId = 15;
inline constexpr int KategoriePrompt = 16;
inline constexpr int Kategorie = 17;
inline constexpr int FirmaBox = 18;
inline constexpr int Firma1Prompt = 19;
inline constexpr int Firma1 = 20;
inline constexpr int Firma2Prompt = 21;
inline constexpr int Firma2 = 22;
inline constexpr int Firma3Prompt = 23;
inline constexpr int Firma3 = 24;
inline constexpr int Firma4Prompt = 25;
inline constexpr int Firma4 = 26;
inline constexpr int PersonBox = 27;
inline constexpr int AnredePrompt = 28;
inline constexpr int Anrede = 29;
inline constexpr int TitelPrompt = 30;
inline constexpr int Titel = 31;
inline constexpr int VornamePrompt = 32;
inline constexpr int Vorname = 33;
inline constexpr int NamePrompt = 34;
inline constexpr int Name = 35;
inline constexpr int AliasPrompt = 36;
inline constexpr int Alias = 37;
inline constexpr int BriefanredePrompt = 38;
inline constexpr int Briefanrede = 39;
inline constexpr int GenerateBriefanrede = 40;
inline constexpr int Such1Prompt = 41;
inline constexpr int Such1 = 42;
inline constexpr int Such2Prompt = 43;
inline constexpr int Such2 = 44;
inline constexpr int Such3Prompt = 45;
inline constexpr int Such3 = 46;

// "An&schrift"
inline constexpr int PostalBox = 47;
inline constexpr int LandPrompt = 48;
inline constexpr int Land = 49;
inline constexpr int BundeslandPrompt = 50;
inline constexpr int Bundesland = 51;
inline constexpr int StrassePrompt = 52;
inline constexpr int Strasse = 53;
inline constexpr int Strasse2Prompt = 54;
inline constexpr int Strasse2 = 55;
inline constexpr int PlzPrompt = 56;
inline constexpr int Plz = 57;
inline constexpr int PostfachPrompt = 58;
inline constexpr int Postfach = 59;
inline constexpr int OrtPrompt = 60;
inline constexpr int Ort = 61;
inline constexpr int PostalImage = 62;
inline constexpr int PostalText = 63;

// "&Kommunikation"
inline constexpr int CommunicationBox = 64;
inline constexpr int TelPrompt = 65;
inline constexpr int Tel = 66;
inline constexpr int FaxPrompt = 67;
inline constexpr int Fax = 68;
inline constexpr int EMailPrompt = 69;
inline constexpr int EMail = 70;
inline constexpr int WwwPrompt = 71;
inline constexpr int Www = 72;
inline constexpr int InnerSheet = 73;
inline constexpr int PhoneFaxTab = 74;
inline constexpr int EMailTab = 75;
inline constexpr int WebTab = 76;
inline constexpr int PhoneImage = 77;
inline constexpr int FaxImage = 78;
inline constexpr int DialButton = 79;
inline constexpr int PhoneText = 80;
inline constexpr int FaxText = 81;
inline constexpr int MailImage = 82;
inline constexpr int MailText = 83;
inline constexpr int WebButton = 84;
inline constexpr int GlobeImage = 85;
inline constexpr int WebText = 86;

// "&Bank"
inline constexpr int BankBox = 87;
inline constexpr int BankPrompt = 88;
inline constexpr int Bank = 89;
inline constexpr int BlzPrompt = 90;
inline constexpr int Blz = 91;
inline constexpr int KontoPrompt = 92;
inline constexpr int Konto = 93;
inline constexpr int BankImage = 94;
inline constexpr int BankText = 95;

// "Ansprech&partner", "&Sonstiges", "&Notizen"
inline constexpr int ContactImage = 96;
inline constexpr int ContactText = 97;
inline constexpr int UserImage = 98;
inline constexpr int DateImage = 99;
inline constexpr int UserText = 100;
inline constexpr int DateText = 101;
inline constexpr int NotesImage = 102;
inline constexpr int Notes = 103;

// The child lists: per kind the list, its insert, change and delete
// buttons, and its "P" button where it has one.
inline constexpr int ListBase = 200;
inline constexpr int List(ChildKind kind) { return ListBase + 10 * int(kind); }
inline constexpr int InsertButton(ChildKind kind) { return List(kind) + 1; }
inline constexpr int ChangeButton(ChildKind kind) { return List(kind) + 2; }
inline constexpr int DeleteButton(ChildKind kind) { return List(kind) + 3; }
inline constexpr int PrimaryButton(ChildKind kind) { return List(kind) + 4; }
} // namespace AdressForm

// The window without its lists' rows; names the running thread's buffers.
runtime::ui::WindowDecl UpdateAdressenWindow();

void UpdateAdressen();

} // namespace addresses
