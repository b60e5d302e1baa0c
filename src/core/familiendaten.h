#pragma once
// The owner form FamilienDaten, the window "Setup": the owner's own name and
// address, the one record of the table Familie. The frame starts it from its
// toolbar on a thread of its own.
//
// It always edits the first record in file order, creating it on first use
// (salutation "Herr", everything else as the cleared buffer holds it, so
// Sys ID 0), whatever request it was started with; it has no insert or
// delete path and hands back "cancelled" in every case.
//
// OK writes the record when it differs from the one the form opened with,
// the first state it shows for a blank one included: what the form shows is
// what OK stores. A closing form ("OK", "Abbrechen" or its close box) writes what its fields
// hold, but only when that differs from the record as the form last read or
// wrote it: a window closed unchanged never overwrites what another station
// saved meanwhile, and an edited one that collides with such a change
// reports it (message 15) instead of overwriting it.
//
// Its window is a quick window (QuickWindowLabel, core/forms/controls.h).

namespace core {

namespace OwnerForm {
inline constexpr int Sheet = 1;
inline constexpr int GeneralTab = 2;
inline constexpr int SysIdPrompt = 3;
inline constexpr int SysId = 4;
inline constexpr int AnredePrompt = 5;
inline constexpr int Anrede = 6;
inline constexpr int BundeslandPrompt = 7;
inline constexpr int Bundesland = 8;
inline constexpr int VornamePrompt = 9;
inline constexpr int Vorname = 10;
inline constexpr int NamePrompt = 11;
inline constexpr int Name = 12;
inline constexpr int StrassePrompt = 13;
inline constexpr int Strasse = 14;
inline constexpr int PlzPrompt = 15;
inline constexpr int Plz = 16;
inline constexpr int OrtPrompt = 17;
inline constexpr int Ort = 18;
inline constexpr int TelPrompt = 19;
inline constexpr int Tel = 20;
inline constexpr int FaxPrompt = 21;
inline constexpr int Fax = 22;
inline constexpr int EmailPrompt = 23;
inline constexpr int Email = 24;
inline constexpr int DefaultsTab = 25;
inline constexpr int Ok = 26;
inline constexpr int Cancel = 27;
} // namespace OwnerForm

void FamilienDaten();

// Outcomes of ReadOwnerRecord.
enum : int {
    OwnerRead = 0,       // the record is in the buffer
    OwnerReadFailed = 1, // reading Familie failed: nothing was made
    OwnerNotMade = 2,    // Familie was empty and making the record failed
};
// The owner record into Familie's buffer, watched: the first in file order.
// An empty table gets it first, inside a transaction that looks for it
// again, so stations opening the form at once on a new folder make one
// record between them. Familie must be open. The thread's error tells why a
// step failed.
int ReadOwnerRecord();

} // namespace core
