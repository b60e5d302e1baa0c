#pragma once
// Referential integrity: every write of an existing record and every delete
// goes through its table's function here, inside one transaction over the
// table and every table that depends on it.
//
//   CaptureOldKeyAnredeTitel();            // when the form opens, before editing
//   ... the user renames the title ...
//   UpdateRelatedAnredeTitel(1);           // writes it and rewrites the addresses
//   DeleteRelatedAdressen();               // the address and its nine kinds of entries
//
// All of it follows from one description of the relations (KORV_RELATIONS)
// and one of the member tables (KORV_MEMBERS); the named functions below are
// generated from them and only hand their table to the generic ones.
//
// Invariants:
//  - Every call leaves no transaction active and every relation table it
//    acquired released again, whatever the outcome.
//  - A result of 1 (or 2) means nothing was written: the transaction was
//    rolled back and a stock message has been shown.
//  - A key run is followed to its end: a cascade, clear or delete visits
//    every record whose key equals the old value (the key ignores letter
//    case) and changes exactly those whose field equals it with case, so no
//    record keeps a value that no longer exists.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/tables.h"

namespace core {

// parent table, its key field, child table, the child's field, the child key
// read, what deleting the parent does to the child (Clear: blank the field,
// Delete: delete the child, Keep: nothing). Cascades and child actions run in
// this order.
#define KORV_RELATIONS(X)                                                             \
    X(AnredeTitel, TITEL, Adressen, TITEL, KEYTITEL, Clear)                           \
    X(Anrede, ANREDE, Adressen, ANREDE, KEYANREDE, Clear)                             \
    X(AdressKategorie, KATEGORIE, Adressen, KATEGORIE, KEYKATEGORIE, Clear)           \
    X(Adressen, ADRESSNR, AdressAdress, ADRESSNR, KEYADRESSNR, Delete)                \
    X(Adressen, ADRESSNR, AdressBank, ADRESSNR, KEYADRESSNR, Delete)                  \
    X(Adressen, ADRESSNR, AdressDates, ADRESSNR, KEYADRESSNR, Delete)                 \
    X(Adressen, ADRESSNR, AdressEMail, ADRESSNR, KEYADRESSNR, Delete)                 \
    X(Adressen, ADRESSNR, AdressFax, ADRESSNR, KEYADRESSNR, Delete)                   \
    X(Adressen, ADRESSNR, AdressPhone, ADRESSNR, KEYADRESSNR, Delete)                 \
    X(Adressen, ADRESSNR, AdressUser, ADRESSNR, KEYADRESSNR, Delete)                  \
    X(Adressen, ADRESSNR, AdressWWW, ADRESSNR, KEYADRESSNR, Delete)                   \
    X(Adressen, ADRESSNR, Ansprechpartner, ADRESSNR, KEYADRESSNR, Delete)             \
    X(AdressAddFields, BESCHREIBUNG, AdressUser, BESCHREIBUNG, KEYBESCHREIBUNG, Keep)

// table, the key an update keeps its position by (File: its place in the
// file), the key a delete keeps its position and re-reads by, and whether the
// table has a delete function (Yes/No).
#define KORV_MEMBERS(X)                                    \
    X(Familie, KEYSYSID, KEYSYSID, No)                     \
    X(Ansprechpartner, KEYANPRECHPARTNERNR, KEYANPRECHPARTNERNR, Yes) \
    X(AnredeTitel, KEYANREDETITEL, KEYANREDETITEL, Yes)    \
    X(Anrede, KEYANREDE, KEYANREDE, Yes)                   \
    X(AdressKategorie, KEYKATEGORIE, KEYKATEGORIE, Yes)    \
    X(Adressen, KEYADRESSNR, KEYADRESSNR, Yes)             \
    X(AdressAddFields, File, KEYBESCHREIBUNG, Yes)         \
    X(AdressAdress, KEYADRADRID, KEYADRADRID, Yes)         \
    X(AdressBank, File, KEYADRESSNR, Yes)                  \
    X(AdressDates, File, KEYADRESSNR, Yes)                 \
    X(AdressEMail, File, KEYADRESSNR, Yes)                 \
    X(AdressFax, File, KEYADRESSNR, Yes)                   \
    X(AdressPhone, File, KEYADRESSNR, Yes)                 \
    X(AdressUser, File, KEYADRESSNR, Yes)                  \
    X(AdressWWW, File, KEYADRESSNR, Yes)

// Results of the update functions.
enum : std::int32_t {
    UpdateWritten = 0,
    UpdateFailed = 1,
    UpdateChangedElsewhere = 2,
    UpdateRefused = 3, // the caller's check inside the transaction said no; nothing written, no message
    // The record is no longer stored (another station deleted it); the
    // function has said so (RecordGoneMessage). Trying again cannot help.
    UpdateRecordGone = 4,
};

// How long a transaction waits for the files of other stations.
inline constexpr double TransactionWaitSeconds = 2;

// Results of the delete functions and the child actions.
enum : std::int32_t {
    ActionDone = 0,
    ActionFailed = 1,
    ActionRecordGone = UpdateRecordGone,
};

// What the update and delete functions say of a record that another station
// deleted since it was read.
inline constexpr const char* RecordGoneMessage = "Der Datensatz wurde inzwischen von einer anderen Station gelöscht.";
inline constexpr const char* RecordGoneCaption = "Netzwerk-Nachricht";

// The key values captured before the user edits a parent record, per thread.
struct OldKeys {
    std::string OldKeyAnredeTitel;
    std::string OldKeyAnrede;
    std::string OldKeyAdressKategorie;
    std::int32_t OldKeyAdressen = 0;
    std::string OldKeyAdressAddFields;
};
OldKeys& oldKeys();

// The tables a call on `table` opens and names in its transaction after the
// table itself, in the fixed order; empty for a table nothing depends on.
std::vector<TableId> relationTables(TableId table);

// Writes the record in `table`'s buffer (flag 1: a collision shows message
// 38, flag 0: message 15) and carries a changed key into the dependants.
// A record no longer stored is not written again: UpdateRecordGone.
// `writeAllowed`, when given, is asked inside the transaction before
// anything is written; false rolls it back (UpdateRefused).
std::int32_t UpdateRelated(TableId table, std::uint8_t flag, const std::function<bool()>& writeAllowed = {});
// Copies a parent table's key field into its old key value; nothing for others.
void CaptureOldKey(TableId table);
// Deletes the record in `table`'s buffer with what its delete rules require;
// ActionRecordGone when another station deleted it first.
std::int32_t DeleteRelated(TableId table);
// Releases the relation tables of `table`, closing those no longer used.
void CloseRelationFiles(TableId table);

// One relation's actions; only the parent's functions call them, inside
// their transaction. 0 done, 1 failed after its message.
std::int32_t CascadeKey(TableId parent, TableId child);
std::int32_t ClearKey(TableId parent, TableId child);
std::int32_t CascadeDelete(TableId parent, TableId child);

// The named functions of every member table and relation.
#define KORV_DECLARE_MEMBER(T, UPDATEKEY, DELETEKEY, HASDELETE)                                     \
    inline std::int32_t UpdateRelated##T(std::uint8_t flag) { return UpdateRelated(TableId::T, flag); } \
    inline void CaptureOldKey##T() { CaptureOldKey(TableId::T); }                                     \
    KORV_DECLARE_DELETE_##HASDELETE(T)
#define KORV_DECLARE_DELETE_Yes(T) \
    inline std::int32_t DeleteRelated##T() { return DeleteRelated(TableId::T); }
#define KORV_DECLARE_DELETE_No(T)
KORV_MEMBERS(KORV_DECLARE_MEMBER)

#define KORV_DECLARE_RELATION(P, PFIELD, C, CFIELD, CKEY, ONDELETE)                        \
    inline std::int32_t CascadeKey##P##C() { return CascadeKey(TableId::P, TableId::C); } \
    KORV_DECLARE_ON_DELETE_##ONDELETE(P, C)
#define KORV_DECLARE_ON_DELETE_Clear(P, C) \
    inline std::int32_t ClearKey##P##C() { return ClearKey(TableId::P, TableId::C); }
#define KORV_DECLARE_ON_DELETE_Delete(P, C) \
    inline std::int32_t CascadeDelete##P##C() { return CascadeDelete(TableId::P, TableId::C); }
#define KORV_DECLARE_ON_DELETE_Keep(P, C)
KORV_RELATIONS(KORV_DECLARE_RELATION)

} // namespace core
