#pragma once
// The program's tables, declared once, and the per-thread copies of their
// record buffers and use counters.
//
// Every runtime thread has its own record buffer of every table, its own use
// counters and its own request values (`tables()`, `requests()`); the table
// files themselves are shared with every thread and every other workstation.
//
// Invariant: on a thread, a table is open exactly while its use counter is
// above 0 (see openchecked.h).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/storage/record.h"
#include "runtime/storage/table.h"

namespace core {

using runtime::storage::ByteField;
using runtime::storage::DecimalField;
using runtime::storage::FilterLead;
using runtime::storage::Key;
using runtime::storage::LongField;
using runtime::storage::MemoField;
using runtime::storage::RealField;
using runtime::storage::Record;
using runtime::storage::StringField;

// Attribute combinations used by the declarations below.
inline constexpr unsigned PrimaryUnique = Key::Primary | Key::Unique | Key::Optional;
inline constexpr unsigned UniqueOptional = Key::Unique | Key::Optional;
inline constexpr unsigned DuplicatesOptional = Key::Duplicates | Key::Optional;
inline constexpr unsigned DuplicatesWithBlanks = Key::Duplicates;

// ---------------------------------------------------------------------------
// Address tables

struct Adressen : Record {
    Adressen() : Record("Adressen", "ADR", "ADRESSEN.TPS") {}
    LongField ADRESSNR{this, "ADRESSNR"};
    StringField INTERNID{this, "INTERNID", 20};
    StringField KATEGORIE{this, "KATEGORIE", 20};
    StringField ANREDE{this, "ANREDE", 10};
    StringField TITEL{this, "TITEL", 20};
    StringField NAME{this, "NAME", 30};
    StringField VORNAME{this, "VORNAME", 30};
    StringField FIRMA{this, "FIRMA", 40};
    StringField FIRMA2{this, "FIRMA2", 40};
    StringField FIRMA3{this, "FIRMA3", 40};
    StringField FIRMA4{this, "FIRMA4", 40};
    StringField BUDDY{this, "BUDDY", 20};
    StringField BRIEFANREDE{this, "BRIEFANREDE", 50};
    StringField SUCHBEGRIFF1{this, "SUCHBEGRIFF1", 20};
    StringField SUCHBEGRIFF2{this, "SUCHBEGRIFF2", 20};
    StringField SUCHBEGRIFF3{this, "SUCHBEGRIFF3", 20};
    StringField LANDESID{this, "LANDESID", 5};
    StringField BUNDESLAND{this, "BUNDESLAND", 30};
    StringField STRASSE{this, "STRASSE", 30};
    StringField STRASSE2{this, "STRASSE2", 30};
    StringField PLZ{this, "PLZ", 5};
    StringField POSTFACH{this, "POSTFACH", 10};
    StringField ORT{this, "ORT", 30};
    StringField TEL{this, "TEL", 20};
    StringField FAX{this, "FAX", 20};
    StringField EMAIL{this, "EMAIL", 40};
    StringField PAGER{this, "PAGER", 20};
    StringField WWW{this, "WWW", 100};
    StringField BANKVERBINDUNG1{this, "BANKVERBINDUNG1", 30};
    StringField BLZ1{this, "BLZ1", 20};
    StringField KTONR1{this, "KTONR1", 20};
    LongField ERFASSTAM{this, "ERFASSTAM"};
    LongField ERFASSTUM{this, "ERFASSTUM"};
    LongField GEAENDERTAM{this, "GEÄNDERTAM"};
    LongField GEAENDERTUM{this, "GEÄNDERTUM"};
    LongField GEAENDERTDURCH{this, "GEÄNDERTDURCH"};
    MemoField NOTIZEN{this, "NOTIZEN", 1000};

    Key KEYADRESSNR{this, "KEYADRESSNR", {&ADRESSNR}, PrimaryUnique};
    Key KEYFREMDID{this, "KEYFREMDID", {&INTERNID}, UniqueOptional};
    Key KEYKATEGORIE{this, "KEYKATEGORIE", {&KATEGORIE}, DuplicatesOptional};
    Key KEYNAME{this, "KEYNAME", {&NAME}, DuplicatesWithBlanks};
    Key KEYVORNAME{this, "KEYVORNAME", {&VORNAME}, DuplicatesWithBlanks};
    Key KEYFIRMA{this, "KEYFIRMA", {&FIRMA}, DuplicatesOptional};
    Key KEYFIRMA2{this, "KEYFIRMA2", {&FIRMA2}, DuplicatesWithBlanks};
    Key KEYFIRMA3{this, "KEYFIRMA3", {&FIRMA3}, DuplicatesWithBlanks};
    Key KEYFIRMA4{this, "KEYFIRMA4", {&FIRMA4}, DuplicatesWithBlanks};
    Key KEYALIAS{this, "KEYALIAS", {&BUDDY}, DuplicatesOptional};
    Key KEYPLZ{this, "KEYPLZ", {&PLZ}, DuplicatesOptional};
    Key KEYORT{this, "KEYORT", {&ORT}, DuplicatesOptional};
    Key KEYTEL{this, "KEYTEL", {&TEL}, DuplicatesOptional};
    Key KEYFAX{this, "KEYFAX", {&FAX}, DuplicatesOptional};
    Key KEYEMAIL{this, "KEYEMAIL", {&EMAIL}, DuplicatesOptional};
    Key KEYANREDE{this, "KEYANREDE", {&ANREDE}, DuplicatesOptional};
    Key KEYTITEL{this, "KEYTITEL", {&TITEL}, DuplicatesOptional};
    Key KEYLAND{this, "KEYLAND", {&LANDESID}, DuplicatesOptional};
    Key KEYSUCH1{this, "KEYSUCH1", {&SUCHBEGRIFF1}, DuplicatesWithBlanks};
    Key KEYSUCH2{this, "KEYSUCH2", {&SUCHBEGRIFF2}, DuplicatesWithBlanks};
    Key KEYSUCH3{this, "KEYSUCH3", {&SUCHBEGRIFF3}, DuplicatesWithBlanks};

    // The address lists filter each of their orders by category: a category
    // held by a few addresses among many reads no more than the others.
    FilterLead KATEGORIELEAD{this, &KATEGORIE, {&KEYADRESSNR, &KEYFREMDID, &KEYNAME, &KEYVORNAME, &KEYFIRMA,
                                                &KEYFIRMA2, &KEYFIRMA3, &KEYFIRMA4, &KEYALIAS, &KEYPLZ, &KEYORT,
                                                &KEYTEL, &KEYFAX, &KEYEMAIL, &KEYSUCH1, &KEYSUCH2, &KEYSUCH3}};
};

struct Ansprechpartner : Record {
    Ansprechpartner() : Record("Ansprechpartner", "ANS12", "ANSPRECH.TPS") {}
    LongField ANSPRECHPARTNERNR{this, "ANSPRECHPARTNERNR"};
    LongField ADRESSNR{this, "ADRESSNR"};
    StringField ANREDE{this, "ANREDE", 10};
    StringField TITEL{this, "TITEL", 19};
    StringField VORNAME{this, "VORNAME", 20};
    StringField NAME{this, "NAME", 30};
    StringField ABTEILUNG{this, "ABTEILUNG", 20};
    StringField POSITION{this, "POSITION", 20};
    StringField TELEFON{this, "TELEFON", 20};
    StringField FAX{this, "FAX", 20};
    StringField EMAIL{this, "EMAIL", 40};
    MemoField NOTIZEN{this, "NOTIZEN", 1000};

    // The key's name is spelled without the "S"; other code and stored files use it so.
    Key KEYANPRECHPARTNERNR{this, "KEYANPRECHPARTNERNR", {&ANSPRECHPARTNERNR}, PrimaryUnique};
    Key KEYADRESSNR{this, "KEYADRESSNR", {&ADRESSNR}, DuplicatesOptional};
    Key KEYNAME{this, "KEYNAME", {&NAME}, DuplicatesOptional};
    Key KEYPOSITION{this, "KEYPOSITION", {&POSITION}, DuplicatesOptional};
};

struct AdressAdress : Record {
    AdressAdress() : Record("AdressAdress", "ADRADR", "ADRADR.TPS") {}
    LongField ADRADRID{this, "ADRADRID"};
    LongField ADRESSNR{this, "ADRESSNR"};
    StringField LANDESID{this, "LANDESID", 5};
    StringField BUNDESLAND{this, "BUNDESLAND", 30};
    StringField STRASSE{this, "STRASSE", 30};
    StringField STRASSE2{this, "STRASSE2", 30};
    StringField PLZ{this, "PLZ", 5};
    StringField POSTFACH{this, "POSTFACH", 10};
    StringField ORT{this, "ORT", 30};
    StringField TYP{this, "TYP", 20};

    Key KEYADRADRID{this, "KEYADRADRID", {&ADRADRID}, PrimaryUnique};
    Key KEYADRESSNR{this, "KEYADRESSNR", {&ADRESSNR}, DuplicatesOptional};
};

struct AdressPhone : Record {
    AdressPhone() : Record("AdressPhone", "ADRPHO", "AdrTel") {}
    LongField ADRESSNR{this, "ADRESSNR"};
    StringField BESCHREIBUNG{this, "BESCHREIBUNG", 15};
    StringField NUMMER{this, "NUMMER", 25};

    Key KEYADRESSNR{this, "KEYADRESSNR", {&ADRESSNR}, DuplicatesOptional};
};

struct AdressFax : Record {
    AdressFax() : Record("AdressFax", "ADRFAX", "AdrFax") {}
    LongField ADRESSNR{this, "ADRESSNR"};
    StringField BESCHREIBUNG{this, "BESCHREIBUNG", 15};
    StringField NUMMER{this, "NUMMER", 25};

    Key KEYADRESSNR{this, "KEYADRESSNR", {&ADRESSNR}, DuplicatesOptional};
};

struct AdressEMail : Record {
    AdressEMail() : Record("AdressEMail", "ADREMA", "ADREMAIL.TPS") {}
    LongField ADRESSNR{this, "ADRESSNR"};
    StringField BESCHREIBUNG{this, "BESCHREIBUNG", 15};
    StringField ADRESSE{this, "ADRESSE", 30};

    Key KEYADRESSNR{this, "KEYADRESSNR", {&ADRESSNR}, DuplicatesOptional};
};

struct AdressWWW : Record {
    AdressWWW() : Record("AdressWWW", "ADRWEB", "AdrWEB") {}
    LongField ADRESSNR{this, "ADRESSNR"};
    StringField KATEGORIE{this, "KATEGORIE", 30};
    StringField URL{this, "URL", 100};
    MemoField NOTIZEN{this, "NOTIZEN", 1000};

    Key KEYADRESSNR{this, "KEYADRESSNR", {&ADRESSNR}, DuplicatesOptional};
    Key KEYKATEGORIE{this, "KEYKATEGORIE", {&KATEGORIE}, DuplicatesOptional};
};

struct AdressDates : Record {
    AdressDates() : Record("AdressDates", "ADRDAT", "AdrDate") {}
    LongField ADRESSNR{this, "ADRESSNR"};
    StringField BESCHREIBUNG{this, "BESCHREIBUNG", 20};
    LongField DATUM{this, "DATUM"};
    MemoField NOTIZEN{this, "NOTIZEN", 1000};

    Key KEYADRESSNR{this, "KEYADRESSNR", {&ADRESSNR}, DuplicatesOptional};
};

struct AdressBank : Record {
    AdressBank() : Record("AdressBank", "ADRBANK", "AdrBank") {}
    LongField ADRESSNR{this, "ADRESSNR"};
    StringField BANK{this, "BANK", 30};
    StringField BLZ{this, "BLZ", 20};
    StringField KONTONR{this, "KONTONR", 20};
    MemoField NOTIZEN{this, "NOTIZEN", 200};

    Key KEYADRESSNR{this, "KEYADRESSNR", {&ADRESSNR}, DuplicatesOptional};
};

struct AdressUser : Record {
    AdressUser() : Record("AdressUser", "ADRUSER", "AdrUser") {}
    LongField ADRESSNR{this, "ADRESSNR"};
    StringField BESCHREIBUNG{this, "BESCHREIBUNG", 20};
    StringField INHALT{this, "INHALT", 30};

    Key KEYADRESSNR{this, "KEYADRESSNR", {&ADRESSNR}, DuplicatesOptional};
    Key KEYBESCHREIBUNG{this, "KEYBESCHREIBUNG", {&BESCHREIBUNG}, DuplicatesOptional};
};

// ---------------------------------------------------------------------------
// Lookup, owner and auxiliary tables

struct AdressKategorie : Record {
    AdressKategorie() : Record("AdressKategorie", "ADR1", "ADRKAT.TPS") {}
    StringField KATEGORIE{this, "KATEGORIE", 20};
    ByteField STATUS1{this, "STATUS1"};
    ByteField STATUS2{this, "STATUS2"};
    ByteField STATUS3{this, "STATUS3"};
    ByteField STATUS4{this, "STATUS4"};
    LongField INSERTDATE{this, "INSERTDATE"};
    LongField INSERTTIME{this, "INSERTTIME"};
    LongField CHANGEDATE{this, "CHANGEDATE"};
    LongField CHANGETIME{this, "CHANGETIME"};
    LongField CHANGEID{this, "CHANGEID"};
    StringField ICONPATH{this, "ICONPATH", 256};

    Key KEYKATEGORIE{this, "KEYKATEGORIE", {&KATEGORIE}, PrimaryUnique};
};

struct Anrede : Record {
    Anrede() : Record("Anrede", "ANR", "ANREDE.TPS") {}
    StringField ANREDE{this, "ANREDE", 10};

    Key KEYANREDE{this, "KEYANREDE", {&ANREDE}, PrimaryUnique};
};

struct AnredeTitel : Record {
    AnredeTitel() : Record("AnredeTitel", "TIT", "TITEL.TPS") {}
    StringField TITEL{this, "TITEL", 20};

    Key KEYANREDETITEL{this, "KEYANREDETITEL", {&TITEL}, PrimaryUnique};
};

struct AdressAddFields : Record {
    AdressAddFields() : Record("AdressAddFields", "ADRADDFLD", "ADRESSAD") {}
    StringField BESCHREIBUNG{this, "BESCHREIBUNG", 20};

    // Unique, but not the table's primary key.
    Key KEYBESCHREIBUNG{this, "KEYBESCHREIBUNG", {&BESCHREIBUNG}, UniqueOptional};
};

struct Land : Record {
    Land() : Record("Land", "LAN", "LAND.TPS") {}
    StringField LANDESID{this, "LANDESID", 5};
    StringField LAND{this, "LAND", 30};
    StringField VORWAHL{this, "VORWAHL", 6};

    Key KEYID{this, "KEYID", {&LANDESID}, PrimaryUnique};
};

// DECIMAL sizes are declared in bytes of packed digits: n bytes hold 2n-1 digits.
constexpr int decimalDigits(int bytes) { return 2 * bytes - 1; }

struct LstParam : Record {
    LstParam() : Record("LstParam", "LSTPARA", "LSTPARAM.TPS") {}
    StringField BUNDESLAND{this, "BUNDESLAND", 30};
    ByteField ALT{this, "ALT"};
    ByteField KAMMERBEITRAG{this, "KAMMERBEITRAG"};
    DecimalField RVPROZ{this, "RVPROZ", decimalDigits(3), 2};
    DecimalField AVPROZ{this, "AVPROZ", decimalDigits(3), 2};
    DecimalField PVPROZ{this, "PVPROZ", decimalDigits(3), 2};
    DecimalField KSTPROZ{this, "KSTPROZ", decimalDigits(3), 2};
    DecimalField KVBEMESSGRENZE{this, "KVBEMESSGRENZE", decimalDigits(6), 2};
    DecimalField RVBEMESSGRENZE{this, "RVBEMESSGRENZE", decimalDigits(6), 2};
    DecimalField PVBEMESSGRENZE{this, "PVBEMESSGRENZE", decimalDigits(6), 2};
    DecimalField AVBEMESSGRENZE{this, "AVBEMESSGRENZE", decimalDigits(6), 2};
    DecimalField GERINGVERDIENER{this, "GERINGVERDIENER", decimalDigits(6), 2};
    DecimalField AKPROZ{this, "AKPROZ", decimalDigits(3), 2};
    DecimalField AKBEMESSGRENZE{this, "AKBEMESSGRENZE", decimalDigits(4), 2};
    DecimalField AKMAX{this, "AKMAX", decimalDigits(4), 2};

    Key KEYBUNDESLAND{this, "KEYBUNDESLAND", {&BUNDESLAND}, PrimaryUnique};
};

struct Familie : Record {
    Familie() : Record("Familie", "FAM", "FAMILY.TPS") {}
    LongField SYSID{this, "SYSID"};
    StringField ANREDE{this, "ANREDE", 10};
    StringField VORNAME{this, "VORNAME", 20};
    StringField NAME{this, "NAME", 20};
    StringField BUNDESLAND{this, "BUNDESLAND", 30};
    StringField STRASSE{this, "STRASSE", 25};
    StringField PLZ{this, "PLZ", 5};
    StringField ORT{this, "ORT", 25};
    StringField TEL{this, "TEL", 20};
    StringField FAX{this, "FAX", 20};
    StringField EMAIL{this, "EMAIL", 40};
    ByteField ADRAUTOSTART{this, "ADRAUTOSTART"};
    ByteField EREIGAUTOSTART{this, "EREIGAUTOSTART"};
    ByteField EREIGNISSALARM{this, "EREIGNISSALARM"};
    ByteField EURODM{this, "EURODM"};
    MemoField NOTIZEN{this, "NOTIZEN", 500};

    Key KEYSYSID{this, "KEYSYSID", {&SYSID}, PrimaryUnique};
};

// Names of months, days and the like per language. Read only by LoadDateNames;
// never created or written by the program and not counted by use counters.
struct DATETIME : Record {
    DATETIME() : Record("DATETIME", "DT", "DATETIME") {}
    StringField LANGUAGE{this, "LANGUAGE", 10};
    ByteField SUBJECT{this, "SUBJECT"};
    ByteField NUMBER{this, "NUMBER"};
    StringField TRANSLATION{this, "TRANSLATION", 15};
    StringField ABBREVIATION{this, "ABBREVIATION", 3};

    Key LANGUAGEKEY{this, "LANGUAGEKEY", {&LANGUAGE, &SUBJECT, &NUMBER}, PrimaryUnique};
};

// ---------------------------------------------------------------------------
// Records of the flat files: the export of marked addresses and the text
// reader of the download page. They have no keys and no table file of their
// own; the file name is given when a file is written or read.

// One layout for the three export formats. The address number is a REAL in
// the dBase files and a LONG in the comma-separated one; both hold the same
// whole number.
template <class AddressNumber>
struct AdressExportRecord : Record {
    AdressExportRecord(std::string label, std::string prefix) : Record(std::move(label), std::move(prefix), "") {}
    AddressNumber ADRESSNR{this, "ADRESSNR"};
    StringField INTERNID{this, "INTERNID", 20};
    StringField KATEGORIE{this, "KATEGORIE", 20};
    StringField ANREDE{this, "ANREDE", 10};
    StringField TITEL{this, "TITEL", 20};
    StringField VORNAME{this, "VORNAME", 30};
    StringField NAME{this, "NAME", 30};
    StringField ANNAME{this, "ANNAME", 61};
    StringField FIRMA{this, "FIRMA", 40};
    StringField FIRMA2{this, "FIRMA2", 40};
    StringField FIRMA3{this, "FIRMA3", 40};
    StringField FIRMA4{this, "FIRMA4", 40};
    StringField ANFIRMA{this, "ANFIRMA", 81};
    StringField BUDDY{this, "BUDDY", 20};
    StringField BRANREDE{this, "BRANREDE", 50};
    StringField SUCH1{this, "SUCH1", 20};
    StringField SUCH2{this, "SUCH2", 20};
    StringField SUCH3{this, "SUCH3", 20};
    StringField LAND{this, "LAND", 5};
    StringField BUNDESLAND{this, "BUNDESLAND", 30};
    StringField STRASSE{this, "STRASSE", 30};
    StringField STRASSE2{this, "STRASSE2", 30};
    StringField PLZ{this, "PLZ", 5};
    StringField POSTFACH{this, "POSTFACH", 10};
    StringField ORT{this, "ORT", 30};
    StringField TEL{this, "TEL", 20};
    StringField FAX{this, "FAX", 20};
    StringField EMAIL{this, "EMAIL", 40};
    StringField PAGER{this, "PAGER", 20};
    StringField WWW{this, "WWW", 100};
    StringField BANK{this, "BANK", 30};
    StringField BLZ{this, "BLZ", 20};
    StringField KTONR{this, "KTONR", 20};
};

// dBase III, dBase IV and comma-separated.
struct ADREXP : AdressExportRecord<RealField> {
    ADREXP() : AdressExportRecord("ADREXP", "ADREXP") {}
};
struct ADREXP4 : AdressExportRecord<RealField> {
    ADREXP4() : AdressExportRecord("ADREXP4", "ADREXP4") {}
};
struct ADREXPC : AdressExportRecord<LongField> {
    ADREXPC() : AdressExportRecord("ADREXPC", "ADREXPC") {}
};

// One line of a text file.
struct ASC1 : Record {
    ASC1() : Record("ASC1", "ASC1", "") {}
    StringField STRING{this, "STRING", 255};
};

// ---------------------------------------------------------------------------
// Per-thread buffers

// The tables that go through the use-count protocol, in declaration order
// (the order of the use counters).
enum class TableId : int {
    AdressKategorie,
    Land,
    Anrede,
    AnredeTitel,
    Familie,
    AdressEMail,
    Ansprechpartner,
    LstParam,
    AdressWWW,
    AdressDates,
    AdressBank,
    AdressPhone,
    AdressFax,
    AdressAddFields,
    AdressUser,
    AdressAdress,
    Adressen,
};
inline constexpr int CountedTableCount = int(TableId::Adressen) + 1;

// One thread's view of its tables: the record buffers (cleared at the thread's
// first use) shared with the storage layer's table files of the thread, and
// the use counters (0 at the thread's first use).
struct Tables {
    Tables();
    Tables(const Tables&) = delete;
    Tables& operator=(const Tables&) = delete;

    AdressKategorie& ADR1;
    Land& LAN;
    Anrede& ANR;
    AnredeTitel& TIT;
    Familie& FAM;
    AdressEMail& ADREMA;
    Ansprechpartner& ANS12;
    LstParam& LSTPARA;
    AdressWWW& ADRWEB;
    AdressDates& ADRDAT;
    AdressBank& ADRBANK;
    AdressPhone& ADRPHO;
    AdressFax& ADRFAX;
    AdressAddFields& ADRADDFLD;
    AdressUser& ADRUSER;
    AdressAdress& ADRADR;
    Adressen& ADR;
    DATETIME& DT;

    std::array<std::int32_t, CountedTableCount> TableUseCounter{};

    Record& record(TableId id) const;
    runtime::storage::TableFile& file(TableId id) const;
    std::int32_t& useCounter(TableId id) { return TableUseCounter[std::size_t(id)]; }
};

// The running thread's tables.
Tables& tables();

// Request and response values through which a window calls another (per thread).
enum : std::int32_t {
    InsertRecord = 1,
    ChangeRecord = 2,
    DeleteRecord = 3,
    SelectRecord = 4,
    RequestCompleted = 1,
    RequestCancelled = 2,
};

struct Requests {
    std::int32_t GlobalRequest = 0;
    std::int32_t GlobalResponse = 0;
    std::int32_t NavigationRequest = 0;
};

Requests& requests();

// The running thread's buffer of an export record (ADREXP, ADREXP4, ADREXPC),
// cleared at the thread's first use like the tables' buffers.
template <class ExportRecord>
ExportRecord& exportBuffer()
{
    return runtime::ThreadData::current().slot<ExportRecord>();
}

// Label of a counted table ("Adressen"), for messages.
std::string_view tableLabel(TableId id);

} // namespace core
