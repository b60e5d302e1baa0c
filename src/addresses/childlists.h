#pragma once
// The nine kinds of child entry of an address (contact persons, telephone
// and fax numbers, e-mail and web addresses, bank connections, user-defined
// values, dates, further postal addresses) as one table of descriptors, and
// the list that shows one kind for the address in the thread's ADR buffer.
//
// A window that shows child lists (the address form, the master-detail
// window) declares one AdressChildList per kind it shows, with its own
// control numbers and label:
//
//     AdressChildList phones(ChildList(ChildKind::Phone), {"BRW2", List, Insert, Change, Delete});
//     window.controls[...].from = phones.source();          // before the window is built
//     ... construct the window procedure ...
//     phones.attach(procedure);                             // before it opens
//     procedure.checkLists = [&] { phones.RedisplayStep(); ... };
//     procedure.syncLists = [&] { phones.FetchSelectedRecord(); ... };
//     ... once open: phones.attachKeys(); in the loop: if (phones.TakeEvent()) continue;
//
// Each list is a range list of the page engine over the child table's
// KEYADRESSNR key: it shows the entries whose owning number equals its last
// range value, which it takes from ADR:ADRESSNR at every range change and
// forced refresh; a new entry gets that number. Its buttons call the kind's
// detail form, which writes the entry at once.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/forms/procedure.h"
#include "core/forms/recordform.h"
#include "core/lists/listedit.h"
#include "core/lists/listengine.h"
#include "core/tables.h"
#include "runtime/storage/record.h"
#include "runtime/ui/control.h"

namespace addresses {

// In the order the address form checks and synchronises its lists.
enum class ChildKind {
    Contact,  // Ansprechpartner
    Phone,    // AdressPhone
    Fax,      // AdressFax
    EMail,    // AdressEMail
    Web,      // AdressWWW
    Bank,     // AdressBank
    User,     // AdressUser
    Date,     // AdressDates
    Postal,   // AdressAdress
};
inline constexpr int ChildKindCount = 9;

// What one kind of child entry is and how a list of it looks and edits.
struct AdressChildListDecl {
    ChildKind kind;
    const char* label;  // the label in the address form ("BRW2")
    core::TableId table;
    const char* prefix; // the table's prefix, for the range filter
    // The row's fields in order; RowToRecord copies them back.
    std::vector<runtime::storage::FieldBase*> (*rowFields)(core::Tables&);
    // The child's owning address number.
    runtime::storage::FieldBase& (*owner)(core::Tables&);
    // Row fields after which the row holds the four colours of a colour column
    // (indices into rowFields; each colour is -1: the column's own colours).
    std::vector<int> colourColumnsAfter;
    const char* format;   // the list box's format
    const char* message;  // status-bar text of the list; empty none
    void (*detailForm)(); // the form that writes, changes and deletes one entry
    core::lists::HoldBefore hold;
    bool editMenu; // false: the right button offers nothing
    const char* dragId; // the drag id of the rows; empty: not dragged
};

// The nine descriptors, in ChildKind order.
const std::array<AdressChildListDecl, ChildKindCount>& ChildLists();
const AdressChildListDecl& ChildList(ChildKind kind);

// The drag text of the kind's selected entry in the thread's record buffer:
// the postal address's seven fields and the bank's three joined at their
// full widths, a number, e-mail or web address as it stands. Empty for kinds
// that are not dragged.
std::string ChildDragText(ChildKind kind, core::Tables& t);

// The controls of one list in its window and its label there.
struct ChildListControls {
    std::string label; // empty: the descriptor's
    int list = 0;
    int insertButton = 0;
    int changeButton = 0;
    int deleteButton = 0;
    // The owning address is chosen elsewhere (the master-detail window's main
    // list) and may be none or gone: an insert then needs the address stored.
    bool ownerMustExist = false;
};

inline constexpr const char* NoOwnerMessage = "Keine Adresse ausgewählt !";
inline constexpr const char* OwnerGoneMessage = "Die Adresse ist nicht mehr vorhanden !";
inline constexpr const char* OwnerCaption = "Achtung";

// Why address `number` cannot take a new entry now: another station
// deleted it, or another station or window is still entering it (and may
// yet give it up with its entries). Nothing: it can. The address buffer
// keeps what it held.
std::optional<core::Refusal> AddressRefusal(std::int32_t number);

// Makes `form`, the detail form of an entry of `table`, ask the entry's
// address whether it takes the entry, inside the transaction that adds it.
void AskEntryOwner(core::RecordFormDecl& form, core::TableId table);

class AdressChildList {
public:
    // The list over the running thread's tables.
    AdressChildList(const AdressChildListDecl& decl, ChildListControls controls);
    ~AdressChildList();
    AdressChildList(const AdressChildList&) = delete;
    AdressChildList& operator=(const AdressChildList&) = delete;

    // What the list box shows (the row fields with the colour columns).
    runtime::ui::ListSource* source();
    // Once the window procedure exists, before its window opens: binds the
    // range value under the list's name and ties the edits to the procedure.
    void attach(core::WindowProcedure& procedure);
    // Once the window is open: the alert keys of the list.
    void attachKeys();
    // Without a window: binds the range value under the list's name, once.
    void BindNames() { engine_->BindRangeVariable(); }
    // The list's events and its buttons'; true when taken. EVENT:Drag of the
    // list sets the drop text from the selected row.
    bool TakeEvent();

    void RedisplayStep() { engine_->RedisplayStep(); }
    int FetchSelectedRecord() { return engine_->FetchSelectedRecord(); }

    const AdressChildListDecl& decl() const { return decl_; }
    const ChildListControls& controls() const { return controls_; }
    core::lists::ListEngine& engine() { return *engine_; }
    core::lists::ListEdit& edit() { return *edit_; }

private:
    class Rows;
    // The address the list was loaded for takes a new entry; else the message and a refresh.
    bool ownerTakesEntry();
    // Why the list's address cannot take an entry (no address, gone, still
    // being entered elsewhere); nothing: it can.
    std::optional<core::Refusal> ownerRefusal();
    void refreshWindow();

    const AdressChildListDecl& decl_;
    ChildListControls controls_;
    std::unique_ptr<core::lists::ListEngine> engine_;
    std::unique_ptr<Rows> rows_;
    std::unique_ptr<core::lists::ListEdit> edit_;
    core::WindowProcedure* procedure_ = nullptr;
};

} // namespace addresses
