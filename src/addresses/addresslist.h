#pragma once
// The address list: the list of all addresses that both address windows
// show, with its eighteen sort tabs, locators, thumbs, category filter,
// marks, title, right-button menu and the buttons that act on the selected
// or the marked addresses.
//
// A window declares the controls (their places are its own) and hands their
// numbers over; the list ties its variables and rows to them and handles
// their events:
//
//     AddressList list(options);                 // before the window: reads the request
//     list.declare(decl);                        // variables and row sources into the controls
//     core::WindowProcedure procedure(std::move(decl), {...});
//     list.attach(procedure);                    // redisplay, sync, names and set-up
//     procedure.OpenProcedureWindow();
//     while (procedure.accept()) { if (list.TakeEvent()) continue; ... }
//
// Each window holds its own list: its page, locator, filter, category and
// sort tab belong to it; the marks belong to its runtime thread. Without a
// window (benchmarks) the list keeps its tab itself and the engine's page
// is rebuilt where the window would redisplay.
//
// Callers: the print choice gets the selected address number and SortTab()
// of the calling window; the export runs on the window's thread, with the
// address table locked, and reads core::ThreadMarkQueue(). The master-detail
// window passes its own control numbers, extraColumns for its detail fields
// (AddressRow::Extra onwards), rowLoaded for its caption, menuSelectItem
// false and hideSelectButton true.
//
// The row (ListSource fields, counted from 0): the mark and its four colours
// and icon, the address number, external number, category and its four
// colours, salutation, title, first name, name, telephone and its four
// colours, four company lines, fax, e-mail, street, postcode, town, alias,
// search terms 1 and 2, full name, full address, the window's extra columns,
// search term 3, the category buffer's value, then MARK and POSITION.
//
// Invariants:
//  - The record buffer holds the selected row's fields after every reload
//    and selection; a locator's typed text never stands in it.
//  - The dial button is enabled exactly while a row is selected whose own
//    telephone number has a part that dials (runtime/platform/telephony.h).
//  - A button that calls another layer's window stays disabled while no
//    such window is registered.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/forms/procedure.h"
#include "core/forms/tabmarking.h"
#include "core/lists/listedit.h"
#include "core/lists/listengine.h"
#include "runtime/ui/window.h"

namespace addresses {

// The window's controls that the list works with; 0: the window has none.
struct AddressListControls {
    int list = 0;
    int sheet = 0;
    std::array<int, 18> tabs{};    // sheet order
    std::array<int, 18> entries{}; // the entry on each tab
    int sortChoice = 0;            // the sort drop list
    int categoryChoice = 0;        // the category drop list
    int emergency = 0;             // the check box "Notfall"
    int filterOff = 0;             // image shown while no filter is set
    int filterOn = 0;              // image shown while a filter is set
    int insertButton = 0;
    int changeButton = 0;
    int deleteButton = 0;
    int selectButton = 0;
    int markButton = 0;
    int unmarkButton = 0;
    int markAllButton = 0;
    int unmarkAllButton = 0;
    int exportButton = 0;
    int printButton = 0;
    int dialButton = 0;
};

// Indexes of the row's columns (see the header comment).
namespace AddressRow {
inline constexpr int Mark = 0;
inline constexpr int MarkIcon = 5;
inline constexpr int AdressNr = 6;
inline constexpr int Kategorie = 8;
inline constexpr int Name = 16;
inline constexpr int Vorname = 15;
inline constexpr int Tel = 17;
inline constexpr int FullName = 34;
inline constexpr int FullAddress = 35;
inline constexpr int Extra = 36; // the window's extra columns start here
} // namespace AddressRow

// The list's format: 21 columns, the first four grouped and fixed.
extern const char* const AddressListFormat;

struct AddressListOptions {
    AddressListControls controls;
    std::string label = "BRW1";
    // More columns of the row, between the full address and search term 3
    // (the master-detail window's detail fields).
    std::vector<core::lists::RowColumn> extraColumns;
    // The window's own steps after the selected row was loaded into the
    // record buffer; nullptr: the page is empty.
    std::function<void(const core::lists::ListRow*)> rowLoaded;
    // The right-button menu ends with a separator and the select item.
    bool menuSelectItem = true;
    // Outside select mode the select button is hidden, not only disabled.
    bool hideSelectButton = false;
};

class AddressList {
public:
    // Takes the request the window is started with (GlobalRequest), so build
    // it before the window procedure, which clears it.
    explicit AddressList(AddressListOptions options);
    ~AddressList();
    AddressList(const AddressList&) = delete;
    AddressList& operator=(const AddressList&) = delete;

    // Puts the list's rows, variables, format and flags into the declared controls.
    void declare(runtime::ui::WindowDecl& window);
    // Ties the list to its window procedure: its redisplay step, the re-read
    // of the selected record before a button acts, the bound name
    // "currCategory" and the window's set-up.
    void attach(core::WindowProcedure& procedure);
    // The list's events; true when the event was handled here.
    bool TakeEvent();
    // Binds the name the category filter reads ("currCategory") in the
    // current bind scope; attach has the window do it when it opens. A
    // caller without a window binds it once, for as long as the list lives.
    void BindNames();

    // ---- The routines ------------------------------------------------------
    void ShowOrderInTitle();
    void LoadCategoryChoices();
    // Marks of the window's thread. With no rows the first three do
    // nothing; removing all works on the marks alone, so marks of addresses
    // deleted meanwhile can always be removed.
    void MarkCurrent();
    void UnmarkCurrent();
    void MarkAllInView();
    void MarkAllRemove();
    // The export of the marked addresses, under the lock of the address table.
    void ExportMarked();
    // The print choice with the selected address and this window's sort tab.
    void PrintList();
    // Dials the selected address's own number (the record read again before).
    void DialSelected();
    // The entry locator of the current order (Enter in its entry).
    void LocateFromEntry(int tab);
    // A new category value (the drop list's new selection).
    void CategoryChanged();
    // What the user does with the sheet and the category drop list, for
    // callers without the widgets: selects a sort tab; chooses a category.
    void SelectTab(int tab);
    void ChooseCategory(const std::string& category);

    // ---- State ---------------------------------------------------------------
    int SortTab() const; // the selected tab, 1 to 18
    const std::string& CurrCategory() const { return currCategory_; }
    const std::string& AddressFilterText() const { return filterText_; }
    bool NotfallFlag() const { return notfall_ != 0; }
    const std::string& SORTIERUNG() const { return sortierung_; }
    const std::string& OrderTitle() const { return orderTitle_; }
    const std::vector<std::string>& CategoryChoices() const;
    bool selectMode() const { return selectMode_; }

    core::lists::ListEngine& engine() { return *engine_; }
    core::lists::ListEdit& edit() { return *edit_; }
    const AddressListControls& controls() const { return options_.controls; }

private:
    class CategorySource;
    class WaitCursor;
    core::lists::ListOptions engineOptions();
    void setUp();
    void colourSelectedTab();
    void showFilterImages();
    int tabOfControl(int control) const;
    int tabNumberOfControl(int control) const;
    void rowLoaded(const core::lists::ListRow* row);
    void select(int control);
    bool windowed() const { return procedure_ && procedure_->window().isOpen(); }
    // ForceRefresh := 1 and RedisplayWindow (the engine alone without a window).
    void refresh();
    // False, after saying why, when the selected address could not be read again.
    bool selectedReadAgain();
    core::WindowProcedure& procedure() { return *procedure_; }
    runtime::ui::Window& window() { return procedure_->window(); }

    AddressListOptions options_;
    bool selectMode_ = false;
    bool formAvailable_ = false;
    std::unique_ptr<core::lists::ListEngine> engine_;
    std::unique_ptr<core::lists::ListEdit> edit_;
    std::unique_ptr<CategorySource> categories_;
    core::WindowProcedure* procedure_ = nullptr;

    std::string currCategory_{NoCategoryValue()};
    std::string filterText_;
    std::int64_t notfall_ = 0;
    std::string sortierung_;
    std::string orderTitle_;
    std::array<std::string, 18> entryTexts_; // what each tab's entry took last
    std::unique_ptr<core::TabMarking> tabMarking_; // the selected tab in red
    int headlessTab_ = 0; // the selected tab while there is no window

    static std::string NoCategoryValue();
};

} // namespace addresses
