#include "core/tables.h"

#include "runtime/base/threaddata.h"

namespace core {

Record& Tables::record(TableId id)
{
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
    return ADR;
}

bool Tables::idOf(const Record& target, TableId& id) const
{
    for (int i = 0; i < CountedTableCount; ++i) {
        const auto candidate = TableId(i);
        if (&const_cast<Tables*>(this)->record(candidate) == &target) {
            id = candidate;
            return true;
        }
    }
    return false;
}

Tables& tables()
{
    return runtime::ThreadData::current().slot<Tables>();
}

Requests& requests()
{
    return runtime::ThreadData::current().slot<Requests>();
}

std::string_view tableLabel(TableId id)
{
    static const Tables names;
    return const_cast<Tables&>(names).record(id).label();
}

} // namespace core
