/*
 * Builds, once, the master-detail window's variant of each child list: it copies the address
 * form's descriptors from ChildLists and, for every kind in kLooks, overwrites the label, row
 * fields, format and status text, and switches off the hold before delete, the edit menu item, the
 * column colouring and the drag id. MasterChildList hands out the cached descriptor for a kind,
 * and an assert checks that the slot belongs to that kind.
 */
#include "addresses/masterchildlists.h"

#include <cassert>

namespace addresses {

namespace st = runtime::storage;
using core::Tables;
using Fields = std::vector<st::FieldBase*>;

namespace {

// What the master-detail window changes in a kind's descriptor.
struct MasterLook {
    // Picks the slot in the ChildLists array that this entry overwrites; if a kind were listed
    // twice, the later entry would win.
    ChildKind kind;
    const char* label;
    // Takes the Tables as an argument, so the field pointers come from whatever buffers the caller
    // passes, not from buffers fixed when the table is built.
    Fields (*rowFields)(Tables&);
    const char* format;
    const char* message;
};

// The status text shared by every list but the contact list, whose message is empty.
constexpr const char* BrowsingRecords = "Browsing Records";

// Lists each of the nine kinds once; masterLists changes only the kinds listed here, so a kind
// left out would keep the address form's look.
const MasterLook kLooks[] = {
    {ChildKind::Contact, "BRW4",
     [](Tables& t) -> Fields {
         auto& r = t.ANS12;
         // The row has one field more than the format has columns: ANSPRECHPARTNERNR comes after
         // the address number.
         return {&r.ANREDE, &r.TITEL, &r.VORNAME, &r.NAME,     &r.ABTEILUNG,        &r.POSITION,
                 &r.TELEFON, &r.FAX,  &r.EMAIL,   &r.ADRESSNR, &r.ANSPRECHPARTNERNR};
     },
     "32L(1)|M~Anrede~@s10@39L(1)|M~Titel~@s19@53L(1)|M~Vorname~@s20@75L(1)|M~Name~@s30@"
     "75L(1)|M~Abteilung~@s20@E(,,0FFFFFFH,08000H)75L(1)|M~Position~@s20@E(,,0FFFFFFH,0FF0000H)"
     "80L(1)|M~Telefon~@s20@80L(1)|M~Fax~@s20@160L(1)|M~eMail~@s40@52L(1)|M~Adress Nr~@n-13@",
     ""},
    {ChildKind::Phone, "BRW9",
     [](Tables& t) -> Fields { return {&t.ADRPHO.BESCHREIBUNG, &t.ADRPHO.NUMMER, &t.ADRPHO.ADRESSNR}; },
     "60L(1)|M~Beschreibung~@s15@100L(1)|M~Nummer~@s25@56R(1)|M~Adress Nr~L@n-14@", BrowsingRecords},
    {ChildKind::Fax, "BRW10",
     [](Tables& t) -> Fields { return {&t.ADRFAX.BESCHREIBUNG, &t.ADRFAX.NUMMER, &t.ADRFAX.ADRESSNR}; },
     "60L(1)|M~Beschreibung~@s15@100L(1)|M~Nummer~@s25@56R(1)|M~Adress Nr~L@n-14@", BrowsingRecords},
    {ChildKind::EMail, "BRW11",
     [](Tables& t) -> Fields { return {&t.ADREMA.BESCHREIBUNG, &t.ADREMA.ADRESSE, &t.ADREMA.ADRESSNR}; },
     "60L(1)|M~Beschreibung~@s15@120L(1)|M~Adresse~@s30@56R(1)|M~Adress Nr~L@n-14@", BrowsingRecords},
    {ChildKind::Web, "BRW12",
     [](Tables& t) -> Fields { return {&t.ADRWEB.KATEGORIE, &t.ADRWEB.URL, &t.ADRWEB.ADRESSNR}; },
     "60L(1)|M~Kategorie~@s30@400L(1)|M~URL~S(150)@s100@56R(1)|M~Adress Nr~LS(150)@n-14@", BrowsingRecords},
    {ChildKind::Bank, "BRW21",
     [](Tables& t) -> Fields {
         auto& r = t.ADRBANK;
         // NOTIZEN has no column in the format; it comes after the address number so that the
         // window can read it from the row.
         return {&r.BANK, &r.BLZ, &r.KONTONR, &r.ADRESSNR, &r.NOTIZEN};
     },
     "85L(1)|M~Bank~@s30@59L(1)|M~BLZ~@s20@80L(1)|M~Konto Nr~@s20@56R(1)|M~Adress Nr~L@n-14@", BrowsingRecords},
    {ChildKind::User, "BRW18",
     [](Tables& t) -> Fields { return {&t.ADRUSER.BESCHREIBUNG, &t.ADRUSER.INHALT, &t.ADRUSER.ADRESSNR}; },
     "80L(1)|M~Beschreibung~@s20@120L(1)|M~Inhalt~@s30@56R(1)|M~Adress Nr~L@n-14@", BrowsingRecords},
    {ChildKind::Date, "BRW17",
     [](Tables& t) -> Fields { return {&t.ADRDAT.BESCHREIBUNG, &t.ADRDAT.DATUM, &t.ADRDAT.ADRESSNR}; },
     "80L(1)|~Beschreibung~@s20@48L(1)|~Datum~@D6.B@56R(1)|~Adress Nr~L@n-14@", BrowsingRecords},
    {ChildKind::Postal, "BRW23",
     [](Tables& t) -> Fields {
         auto& r = t.ADRADR;
         // ADRADRID follows the eight formatted columns and has no column of its own.
         return {&r.LANDESID, &r.BUNDESLAND, &r.STRASSE, &r.PLZ, &r.POSTFACH, &r.ORT, &r.TYP, &r.ADRESSNR, &r.ADRADRID};
     },
     "20L(1)|M~Land~@s5@80L(1)|M~Bundesland~@s30@80L(1)|M~Strasse~@s30@20L(1)|M~PLZ~@s5@"
     "33L(1)|M~Postfach~@s10@80L(1)|M~Ort~@s30@80L(1)|M~Typ~@s20@56R(1)|M~Adress Nr~L@n-14@",
     BrowsingRecords},
};

// Starting from the address form's descriptors keeps the tables, owners and detail forms shared;
// only the look is replaced.
std::array<AdressChildListDecl, ChildKindCount> masterLists()
{
    std::array<AdressChildListDecl, ChildKindCount> lists = ChildLists();
    for (const MasterLook& look : kLooks) {
        AdressChildListDecl& decl = lists[std::size_t(look.kind)];
        decl.label = look.label;
        decl.rowFields = look.rowFields;
        // Cleared so that the address form's column colouring does not carry over onto these
        // formats.
        decl.colourColumnsAfter.clear();
        decl.format = look.format;
        decl.message = look.message;
        decl.hold = core::lists::HoldBefore::Nothing;
        decl.editMenu = false;
        // An empty drag id means the list is no drag source.
        decl.dragId = "";
    }
    return lists;
}

} // namespace

// Returns a reference into a function-local static array that is built on the first call, so the
// reference stays valid for every later caller.
const AdressChildListDecl& MasterChildList(ChildKind kind)
{
    static const std::array<AdressChildListDecl, ChildKindCount> lists = masterLists();
    const AdressChildListDecl& decl = lists[std::size_t(kind)];
    // Catches a ChildLists array whose slot order does not follow the ChildKind values.
    assert(decl.kind == kind);
    return decl;
}

} // namespace addresses
