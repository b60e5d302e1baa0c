/*
 * Describes the nine kinds of address child entry in one descriptor table and builds the list that
 * shows one kind. ChildList picks a descriptor by its ChildKind position. AdressChildList's
 * constructor turns that descriptor into a range list over the child table's KEYADRESSNR key, tied
 * to ADR:ADRESSNR through a variable named after the list's label, and wraps the engine's rows in
 * Rows, which adds colour columns. attach then ties insert, change and delete to the window
 * procedure, and TakeEvent routes drag and edit events. AddressRefusal looks the address up
 * without disturbing the ADR buffer, and serves both the lists and, through AskEntryOwner, the
 * detail forms.
 */
#include "addresses/childlists.h"

#include <cassert>

#include "addresses/adressadress.h"
#include "addresses/ansprechpartner.h"
#include "addresses/entryforms.h"
#include "addresses/slices.h"
#include "core/openchecked.h"
#include "runtime/ui/controls/dragdrop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/events.h"
#include "runtime/ui/window.h"

namespace addresses {

namespace st = runtime::storage;
namespace ui = runtime::ui;
using core::TableId;
using core::Tables;
using core::lists::HoldBefore;

namespace {

using Fields = std::vector<st::FieldBase*>;

// Status-bar text shared by every kind but Postal, whose message is empty.
constexpr const char* BrowsingRecords = "Browsing Records";

// Entries must stay in ChildKind order, because ChildList indexes this array by the enum value.
// Every row field list ends with ADRESSNR. Contact, User and Date have an empty drag id, and
// ChildDragText gives them no text.
const std::array<AdressChildListDecl, ChildKindCount> kChildLists{{
    {ChildKind::Contact, "BRW10", TableId::Ansprechpartner, "ANS12",
     [](Tables& t) -> Fields {
         // Contact's colour columns follow row indices 2 and 3 (ABTEILUNG and POSITION), so each
         // of those is followed by four -1 colour values in the list box row.
         auto& r = t.ANS12;
         return {&r.VORNAME, &r.NAME,  &r.ABTEILUNG,         &r.POSITION, &r.TELEFON,
                 &r.FAX,     &r.EMAIL, &r.ANSPRECHPARTNERNR, &r.ADRESSNR};
     },
     [](Tables& t) -> st::FieldBase& { return t.ANS12.ADRESSNR; }, {2, 3},
     "51L(1)|FM~Vorname~@s20@57L(1)|FM~Name~@s30@66L(1)|M*~Abteilung~@s20@E(,,0FFFFFFH,0FF0000H)"
     "59L(1)|M*~Position~@s20@E(,,0FFFFFFH,08000H)61L(1)|M~Telefon~@s20@80L(1)|M~Fax~@s20@"
     "160L(1)|M~eMail~@s40@",
     BrowsingRecords, UpdateAnsprechpartner, HoldBefore::Nothing, true, ""},
    {ChildKind::Phone, "BRW2", TableId::AdressPhone, "ADRPHO",
     [](Tables& t) -> Fields { return {&t.ADRPHO.BESCHREIBUNG, &t.ADRPHO.NUMMER, &t.ADRPHO.ADRESSNR}; },
     [](Tables& t) -> st::FieldBase& { return t.ADRPHO.ADRESSNR; }, {},
     "60L(1)|M~Beschreibung~@s15@100L(1)|M~Nummer~@s25@", BrowsingRecords, UpdateAdrTel, HoldBefore::DeleteOnly,
     true, "FromTelList"},
    {ChildKind::Fax, "BRW3", TableId::AdressFax, "ADRFAX",
     [](Tables& t) -> Fields { return {&t.ADRFAX.BESCHREIBUNG, &t.ADRFAX.NUMMER, &t.ADRFAX.ADRESSNR}; },
     [](Tables& t) -> st::FieldBase& { return t.ADRFAX.ADRESSNR; }, {},
     "60L(1)|M~Beschreibung~@s15@100L(1)|M~Nummer~@s25@", BrowsingRecords, UpdateAdrFax, HoldBefore::Nothing, true,
     "FromFaxList"},
    {ChildKind::EMail, "BRW13", TableId::AdressEMail, "ADREMA",
     [](Tables& t) -> Fields { return {&t.ADREMA.BESCHREIBUNG, &t.ADREMA.ADRESSE, &t.ADREMA.ADRESSNR}; },
     [](Tables& t) -> st::FieldBase& { return t.ADREMA.ADRESSNR; }, {},
     "83L(1)|M~Beschreibung~@s15@120L(1)|M~Adresse~@s30@", BrowsingRecords, UpdateAdrEMail, HoldBefore::Nothing,
     true, "FromEMailList"},
    {ChildKind::Web, "BRW17", TableId::AdressWWW, "ADRWEB",
     [](Tables& t) -> Fields { return {&t.ADRWEB.KATEGORIE, &t.ADRWEB.URL, &t.ADRWEB.ADRESSNR}; },
     [](Tables& t) -> st::FieldBase& { return t.ADRWEB.ADRESSNR; }, {},
     "120L(1)|M~Kategorie~@s30@400L(1)|M~WWW Adresse~@s100@", BrowsingRecords, UpdateAdrWWW, HoldBefore::Nothing,
     true, "FromWWWList"},
    {ChildKind::Bank, "BRW18", TableId::AdressBank, "ADRBANK",
     [](Tables& t) -> Fields {
         return {&t.ADRBANK.BANK, &t.ADRBANK.BLZ, &t.ADRBANK.KONTONR, &t.ADRBANK.ADRESSNR};
     },
     [](Tables& t) -> st::FieldBase& { return t.ADRBANK.ADRESSNR; }, {},
     "100L(2)|M~Bank~@s30@80L(2)|M~BLZ~@s20@80L(2)|M~Konto Nr~@s20@", BrowsingRecords, UpdateAdrBank,
     HoldBefore::Nothing, true, "FromBankList"},
    {ChildKind::User, "BRW24", TableId::AdressUser, "ADRUSER",
     [](Tables& t) -> Fields { return {&t.ADRUSER.BESCHREIBUNG, &t.ADRUSER.INHALT, &t.ADRUSER.ADRESSNR}; },
     [](Tables& t) -> st::FieldBase& { return t.ADRUSER.ADRESSNR; }, {},
     "70L(1)|M~Beschreibung~@s20@120L(1)|M~Inhalt~@s30@", BrowsingRecords, UpdateAdrUser, HoldBefore::Nothing,
     true, ""},
    {ChildKind::Date, "BRW25", TableId::AdressDates, "ADRDAT",
     [](Tables& t) -> Fields { return {&t.ADRDAT.BESCHREIBUNG, &t.ADRDAT.DATUM, &t.ADRDAT.ADRESSNR}; },
     [](Tables& t) -> st::FieldBase& { return t.ADRDAT.ADRESSNR; }, {},
     "70L(1)|M~Beschreibung~@s20@40L(1)|M~Date~@D6B@", BrowsingRecords, UpdateAdrEvent, HoldBefore::Nothing, true,
     ""},
    {ChildKind::Postal, "BRW11", TableId::AdressAdress, "ADRADR",
     [](Tables& t) -> Fields {
         // Postal is the only kind with no status-bar message and with the right-button menu off.
         // Its first row field is the entry's own ADRADRID.
         auto& r = t.ADRADR;
         return {&r.ADRADRID, &r.LANDESID, &r.BUNDESLAND, &r.STRASSE,  &r.PLZ,
                 &r.ORT,      &r.TYP,      &r.POSTFACH,   &r.STRASSE2, &r.ADRESSNR};
     },
     [](Tables& t) -> st::FieldBase& { return t.ADRADR.ADRESSNR; }, {},
     "30L(1)|M~ID~@P######P@20L(1)|M~LKZ~@s5@75L(1)|M~Bundesland~@s30@75L(1)|M~Strasse~@s30@23L(1)|M~PLZ~@s5@"
     "120L(1)|M~Ort~@s30@80L(1)|M~Typ~@s20@40L(1)|M~Postfach~@s10@120L(1)|M~Strasse 2~@s30@",
     "", UpdateAdressAdress, HoldBefore::Nothing, false, "FromAdrAdrList"},
}};

} // namespace

const std::array<AdressChildListDecl, ChildKindCount>& ChildLists()
{
    return kChildLists;
}

// The assert catches a descriptor that sits at the wrong position for its kind.
const AdressChildListDecl& ChildList(ChildKind kind)
{
    const AdressChildListDecl& decl = kChildLists[std::size_t(kind)];
    assert(decl.kind == kind);
    return decl;
}

// Each field is padded to a fixed width, so every field starts at a fixed offset. Postal gives
// 5+30+30+30+5+10+30 = 140 characters, then pads the whole to 160. Bank gives 30+20+20 = 70; Phone
// and Fax give 25, EMail 30 and Web 100. Contact, User and Date fall to the empty default.
std::string ChildDragText(ChildKind kind, Tables& t)
{
    switch (kind) {
    case ChildKind::Postal: {
        const auto& r = t.ADRADR;
        return PadTo(PadTo(r.LANDESID.get(), 5) + PadTo(r.BUNDESLAND.get(), 30) + PadTo(r.STRASSE.get(), 30)
                         + PadTo(r.STRASSE2.get(), 30) + PadTo(r.PLZ.get(), 5) + PadTo(r.POSTFACH.get(), 10)
                         + PadTo(r.ORT.get(), 30),
                     160);
    }
    case ChildKind::Bank:
        return PadTo(t.ADRBANK.BANK.get(), 30) + PadTo(t.ADRBANK.BLZ.get(), 20) + PadTo(t.ADRBANK.KONTONR.get(), 20);
    case ChildKind::Phone: return PadTo(t.ADRPHO.NUMMER.get(), 25);
    case ChildKind::Fax: return PadTo(t.ADRFAX.NUMMER.get(), 25);
    case ChildKind::EMail: return PadTo(t.ADREMA.ADRESSE.get(), 30);
    case ChildKind::Web: return PadTo(t.ADRWEB.URL.get(), 100);
    default: return {};
    }
}

// The list box's rows: the engine's row fields with the colour columns put
// in after the fields that have them (all -1), then MARK and POSITION.
class AdressChildList::Rows : public ui::ListSource {
public:
    // layout_ maps each list box column to an engine field, or to -1 for a colour value. For
    // example, Contact with 9 fields and colourAfter {2,3} gives
    // 0,1,2,-1,-1,-1,-1,3,-1,-1,-1,-1,4,5,6,7,8: that is 17 columns, and extra_ is 8.
    Rows(const core::lists::ListEngine& engine, std::size_t fieldCount, const std::vector<int>& colourAfter)
        : engine_(engine)
    {
        for (std::size_t i = 0; i < fieldCount; ++i) {
            layout_.push_back(int(i));
            for (const int after : colourAfter)
                if (after == int(i))
                    layout_.insert(layout_.end(), 4, -1);
        }
        extra_ = int(layout_.size() - fieldCount);
    }
    int rowCount() const override { return engine_.rowCount(); }
    runtime::Value field(int row, int index) const override
    {
        if (index >= 0 && index < int(layout_.size())) {
            const int column = layout_[std::size_t(index)];
            return column < 0 ? runtime::Value(std::int64_t{-1}) : engine_.field(row, column);
        }
        // Columns past the layout are the engine's fields after the row fields, shifted back by
        // the inserted colours. In the Contact example, column 17 reads engine field 9.
        return engine_.field(row, index - extra_);
    }

private:
    const core::lists::ListEngine& engine_;
    std::vector<int> layout_;
    int extra_ = 0;
};

// The range variable is named after the label, so each label binds its own variable. Label BRW2
// gives the variable BRW2::Sort1:Reset:ADR:AdressNr and the filter ADRPHO:AdressNr =
// BRW2::Sort1:Reset:ADR:AdressNr.
AdressChildList::AdressChildList(const AdressChildListDecl& decl, ChildListControls controls)
    : decl_(decl), controls_(std::move(controls))
{
    if (controls_.label.empty())
        controls_.label = decl_.label;
    Tables& t = core::tables();
    st::Record& record = t.record(decl_.table);
    core::lists::ListOptions options;
    options.label = controls_.label;
    options.listControl = controls_.list;
    options.changeButton = controls_.changeButton;
    options.deleteButton = controls_.deleteButton;
    options.displayFields = decl_.rowFields(t);
    options.orders = {{record.findKey("KEYADRESSNR"), false}};
    options.rangeOwner = &t.ADR.ADRESSNR;
    options.rangeVariable = controls_.label + "::Sort1:Reset:ADR:AdressNr";
    options.rangeFilter = std::string(decl_.prefix) + ":AdressNr = " + options.rangeVariable;
    options.rangeKeyField = &decl_.owner(t);
    options.thumb = core::lists::ThumbKind::WithoutTable;
    engine_ = std::make_unique<core::lists::ListEngine>(t.file(decl_.table), std::move(options));
    // Rows holds a reference to the engine, so it is built after the engine. The members are
    // declared engine_, rows_, edit_, so both dependants are destroyed before the engine.
    rows_ = std::make_unique<Rows>(*engine_, decl_.rowFields(t).size(), decl_.colourColumnsAfter);
}

// Defined here because Rows is complete only in this translation unit, and unique_ptr's deleter
// needs the complete type.
AdressChildList::~AdressChildList() = default;

ui::ListSource* AdressChildList::source()
{
    return rows_.get();
}

// The lambdas keep the procedure by reference, so the procedure must outlive the engine's use of
// them.
void AdressChildList::attach(core::WindowProcedure& procedure)
{
    procedure_ = &procedure;
    Tables& t = core::tables();
    engine_->attach(procedure.window(), [&procedure] { return procedure.ForceRefresh; },
                    [&procedure] { procedure.RedisplayWindow(); });
    core::lists::ListEditOptions options;
    options.listControl = controls_.list;
    options.insertButton = controls_.insertButton;
    options.changeButton = controls_.changeButton;
    options.deleteButton = controls_.deleteButton;
    options.hold = decl_.hold;
    options.updateForm = decl_.detailForm;
    // A new entry belongs to the address the list shows.
    options.primeInsert = [this, &t] { decl_.owner(t).setValue(engine_->LastRangeValue()); };
    options.locators = {{core::lists::LocatorKind::FirstLetter, &decl_.owner(t)}};
    options.editMenu = decl_.editMenu;
    // With ownerMustExist, an insert is checked before the form opens and again through the
    // wrapped form afterwards. Only the gone-address refusal triggers a refresh there, not a
    // missing or held address.
    if (controls_.ownerMustExist) {
        options.insertAllowed = [this] { return ownerTakesEntry(); };
        // The entry form finds the address gone when another station deleted
        // it meanwhile; the window then no longer shows it either.
        options.updateForm = [this, form = decl_.detailForm] {
            form();
            if (const auto refusal = ownerRefusal(); refusal && refusal->message == OwnerGoneMessage)
                refreshWindow();
        };
    }
    // edit_ exists only after attach; until then attachKeys and TakeEvent do nothing.
    edit_ = std::make_unique<core::lists::ListEdit>(*engine_, t.file(decl_.table), procedure, std::move(options));
}

void AdressChildList::attachKeys()
{
    if (edit_)
        edit_->attach();
}

// The current ADR buffer is saved in shown and put back before any result is returned, so the
// caller's displayed address survives the lookup. The record pointer is taken only when the read
// found the address, and only the held-record check uses it.
std::optional<core::Refusal> AddressRefusal(std::int32_t number)
{
    Tables& t = core::tables();
    core::TableUse use({TableId::Adressen});
    st::TableFile& file = t.file(TableId::Adressen);
    core::Adressen shown;
    shown.assign(t.ADR);
    t.ADR.ADRESSNR = number;
    const bool stored = file.get(t.ADR.KEYADRESSNR) == st::NoError;
    const std::int64_t record = stored ? file.pointer() : 0;
    t.ADR.assign(shown);
    if (!stored)
        return core::Refusal{OwnerGoneMessage, OwnerCaption};
    // Its form may yet be cancelled, and the address go with its entries.
    if (core::BeingEnteredElsewhere(TableId::Adressen, record))
        return core::Refusal{core::lists::HeldRecordMessage, core::lists::HeldRecordCaption};
    return std::nullopt;
}

// The callback finds ADRESSNR by name in the table's record buffer when the form asks. It
// therefore checks the number the entry holds at that moment, and a missing field asks about
// address 0.
void AskEntryOwner(core::RecordFormDecl& form, TableId table)
{
    form.ownerTable = TableId::Adressen;
    form.ownerRefusal = [table] {
        const st::FieldBase* owner = core::tables().record(table).findField("ADRESSNR");
        assert(owner && "an address entry names its address");
        return AddressRefusal(owner ? std::int32_t(runtime::valueToNumber(owner->value())) : 0);
    };
}

// Uses the range value the list was last loaded for, not the ADR buffer, which may already hold
// another address.
std::optional<core::Refusal> AdressChildList::ownerRefusal()
{
    // Address 0 is no address, and one that another station deleted since
    // the list was loaded would leave the new entry without an owner.
    const std::int64_t owner = runtime::valueToNumber(engine_->LastRangeValue());
    if (owner == 0)
        return core::Refusal{NoOwnerMessage, OwnerCaption};
    return AddressRefusal(std::int32_t(owner));
}

// ForceRefresh makes the list take ADR:ADRESSNR again on the redisplay. It needs procedure_, which
// attach sets.
void AdressChildList::refreshWindow()
{
    procedure_->ForceRefresh = true;
    procedure_->RedisplayWindow();
}

// After the message, the window is refreshed so it shows the current state before the user tries
// again.
bool AdressChildList::ownerTakesEntry()
{
    const auto refusal = ownerRefusal();
    if (!refusal)
        return true;
    ui::MESSAGE(refusal->message, refusal->caption, ui::MessageIcon::Exclamation, ui::BUTTON::OK);
    refreshWindow();
    return false;
}

// Before attach it returns false, so the caller handles the event. A drag on the list is always
// taken, even when the list is empty. Only when there are rows is the selected row read into the
// record buffer and the drop text set.
bool AdressChildList::TakeEvent()
{
    if (!edit_ || !procedure_)
        return false;
    ui::Window& w = procedure_->window();
    if (w.event() == ui::EVENT::Drag && w.field() == controls_.list) {
        if (engine_->RecordsInQueue() > 0) {
            engine_->RowToRecord(w.choice(controls_.list));
            ui::setDropText(ChildDragText(decl_.kind, core::tables()));
        }
        return true;
    }
    return edit_->TakeEvent();
}

} // namespace addresses
