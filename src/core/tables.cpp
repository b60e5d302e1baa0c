/*
 * Builds each thread's table set and maps a TableId to that thread's record buffer or to the
 * table's file. The constructor binds every reference member to the buffer that recordFor returns
 * for its record type, and record() and file() are parallel switches over the same seventeen ids.
 * tables() and requests() return the running thread's instance from its ThreadData slot, so each
 * thread works on its own buffers, use counters and request values. tableLabel goes through
 * tables() and record(), so it reads the calling thread's buffer.
 */
#include "core/tables.h"

#include "runtime/base/threaddata.h"

namespace core {

using runtime::storage::recordFor;
using runtime::storage::TableFile;
using runtime::storage::tableFor;

// DT is bound here like the others but has no TableId, so record(), file() and the use counters
// never reach it.
Tables::Tables()
    : ADR1(recordFor<AdressKategorie>()), LAN(recordFor<Land>()), ANR(recordFor<Anrede>()),
      TIT(recordFor<AnredeTitel>()), FAM(recordFor<Familie>()), ADREMA(recordFor<AdressEMail>()),
      ANS12(recordFor<Ansprechpartner>()), LSTPARA(recordFor<LstParam>()), ADRWEB(recordFor<AdressWWW>()),
      ADRDAT(recordFor<AdressDates>()), ADRBANK(recordFor<AdressBank>()), ADRPHO(recordFor<AdressPhone>()),
      ADRFAX(recordFor<AdressFax>()), ADRADDFLD(recordFor<AdressAddFields>()), ADRUSER(recordFor<AdressUser>()),
      ADRADR(recordFor<AdressAdress>()), ADR(recordFor<Adressen>()), DT(recordFor<DATETIME>())
{
}

Record& Tables::record(TableId id) const
{
    // Each case must return the member bound to the same record type in the constructor; a
    // mismatch would hand callers another table's buffer.
    switch (id) {
    case TableId::AdressKategorie: return ADR1;
    case TableId::Land: return LAN;
    case TableId::Anrede: return ANR;
    case TableId::AnredeTitel: return TIT;
    case TableId::Familie: return FAM;
    case TableId::AdressEMail: return ADREMA;
    case TableId::Ansprechpartner: return ANS12;
    case TableId::LstParam: return LSTPARA;
    case TableId::AdressWWW: return ADRWEB;
    case TableId::AdressDates: return ADRDAT;
    case TableId::AdressBank: return ADRBANK;
    case TableId::AdressPhone: return ADRPHO;
    case TableId::AdressFax: return ADRFAX;
    case TableId::AdressAddFields: return ADRADDFLD;
    case TableId::AdressUser: return ADRUSER;
    case TableId::AdressAdress: return ADRADR;
    case TableId::Adressen: return ADR;
    }
    // Reached only when id holds a value outside the enumerators, for example an int cast to
    // TableId; such ids fall back to Adressen.
    return ADR;
}

TableFile& Tables::file(TableId id) const
{
    // Unlike record(), this returns the storage layer's table file from tableFor rather than a
    // member, so the cases must follow the same id-to-type mapping by hand.
    switch (id) {
    case TableId::AdressKategorie: return tableFor<AdressKategorie>();
    case TableId::Land: return tableFor<Land>();
    case TableId::Anrede: return tableFor<Anrede>();
    case TableId::AnredeTitel: return tableFor<AnredeTitel>();
    case TableId::Familie: return tableFor<Familie>();
    case TableId::AdressEMail: return tableFor<AdressEMail>();
    case TableId::Ansprechpartner: return tableFor<Ansprechpartner>();
    case TableId::LstParam: return tableFor<LstParam>();
    case TableId::AdressWWW: return tableFor<AdressWWW>();
    case TableId::AdressDates: return tableFor<AdressDates>();
    case TableId::AdressBank: return tableFor<AdressBank>();
    case TableId::AdressPhone: return tableFor<AdressPhone>();
    case TableId::AdressFax: return tableFor<AdressFax>();
    case TableId::AdressAddFields: return tableFor<AdressAddFields>();
    case TableId::AdressUser: return tableFor<AdressUser>();
    case TableId::AdressAdress: return tableFor<AdressAdress>();
    case TableId::Adressen: return tableFor<Adressen>();
    }
    // Same fallback as record(): an id outside the enumerators yields the Adressen file.
    return tableFor<Adressen>();
}

Tables& tables()
{
    // A separate instance per thread, so buffers and use counters set on one thread are never seen
    // by another.
    return runtime::ThreadData::current().slot<Tables>();
}

Requests& requests()
{
    return runtime::ThreadData::current().slot<Requests>();
}

std::string_view tableLabel(TableId id)
{
    // Goes through the calling thread's buffer, so this also creates that thread's Tables on its
    // first call.
    return tables().record(id).label();
}

} // namespace core
