/*
 * Ties a list engine (rows, sort orders, category filter) and a list edit (locators,
 * insert/change/delete, right-button menu) to a window's controls, and routes that window's events
 * to the mark, export, print, dial, category and sort-tab routines. The constructor reads the
 * request and the form registration and builds the engine. declare fills the controls, attach
 * hooks the list into the procedure's redisplay, sync, name binding and set-up and creates the
 * edit, and TakeEvent dispatches each event. currCategory_, filterText_, notfall_ and entryTexts_
 * are shared between bound controls, engine callbacks and the routines. Without an open window,
 * SortTab falls back to headlessTab_ and refresh rebuilds the engine's page directly.
 */
#include "addresses/addresslist.h"

#include <algorithm>

#include "addresses/addresslistrules.h"
#include "addresses/dialling.h"
#include "core/calledwindows.h"
#include "core/information.h"
#include "core/marks.h"
#include "core/stockmessages.h"
#include "core/tables.h"
#include "runtime/storage/bind.h"
#include "runtime/storage/errors.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/events.h"

namespace addresses {

namespace st = runtime::storage;
namespace ui = runtime::ui;
using core::lists::ListRow;
using core::lists::RowColumn;
using runtime::Value;

const char* const AddressListFormat =
    "[11L|*I@n3@E(,08000H,,)30L(1)|M~Adr. Nr.~L@n-13@45L(1)|M~Fremd ID~L@s20@"
    "80L(1)|M*~Kategorie~L@s20@E(,,0FFFFFFH,08000H)](141)|FM~Identifikation~"
    "40L(2)|M~Anrede~C@s10@45L(2)|M~Titel~C@s20@56L(2)|M~Vorname~C@s30@63L(2)|M~Name~C@s30@"
    "65L(2)|M*~Tel~C@s20@E(,,0FFFFFFH,0FF0000H)80L(2)|M~Firma1~C@s40@80L(2)|M~Firma 2~C@s40@"
    "80L(2)|M~Firma 3~C@s40@80L(2)|M~Firma 4~C@s40@65L(1)|M~Fax~C@s20@65L(1)|M~e Mail~C@s40@"
    "80L(1)|M~Strasse~C@s30@24L(1)|M~PLZ~C@s5@120L(1)|M~Ort~C@s30@60L(1)|M~Alias~C@s20@"
    "60L(1)|M~Suchbegriff 1~C@s20@60L(1)|M~Suchbegriff 2~C@s20@";

namespace {

inline constexpr std::int64_t Silver = 0xC0C0C0;
inline constexpr std::int64_t Green = 0x008000;
inline constexpr std::int64_t NoColour = -1;

// The mark icon is the list's icon 1.
inline constexpr const char* MarkIcon = "~exp.ico";

inline constexpr const char* NoMarksMessage = "Keine Datensätze markiert";
inline constexpr const char* NoMarksCaption = "DatenExport";
inline constexpr const char* ExportLockedMessage = "Datenexport zur Zeit nicht möglich.";
inline constexpr const char* ExportLockedCaption = "Netzwerk-Nachricht";

// Builds a row column with no field whose getter returns the captured value each time a row is
// built; it fills the row's fixed colour slots.
RowColumn constant(std::int64_t value)
{
    return {nullptr, [value] { return Value(value); }};
}

} // namespace

// The entries of the category drop list.
class AddressList::CategorySource : public ui::ListSource {
public:
    std::vector<std::string> entries;
    int rowCount() const override { return int(entries.size()); }
    // The column argument is ignored; a row outside 0 to count-1 yields an empty string rather
    // than indexing past the vector.
    Value field(int row, int) const override
    {
        return row >= 0 && row < rowCount() ? Value(entries[std::size_t(row)]) : Value(std::string());
    }
};

// Gives the header's initializer of currCategory_ a std::string built from NoCategory.
std::string AddressList::NoCategoryValue()
{
    return std::string(NoCategory);
}

AddressList::AddressList(AddressListOptions options)
    : options_(std::move(options)), categories_(std::make_unique<CategorySource>())
{
    // Read once here: selectMode_ and formAvailable_ must be set before engineOptions runs on the
    // next line, because that method reads both.
    selectMode_ = core::requests().GlobalRequest == core::SelectRecord;
    formAvailable_ = core::AddressFormRegistered();
    engine_ = std::make_unique<core::lists::ListEngine>(core::tables().file(core::TableId::Adressen), engineOptions());
}

AddressList::~AddressList() = default;

const std::vector<std::string>& AddressList::CategoryChoices() const
{
    return categories_->entries;
}

// Builds the engine's options. The columns follow the row layout that the AddressRow indexes rely
// on, the orders are indexed by sort order, and the callbacks capture this and so read the list's
// state each time they run.
core::lists::ListOptions AddressList::engineOptions()
{
    core::Tables& t = core::tables();
    core::Adressen& adr = t.ADR;
    const AddressListControls& c = options_.controls;

    core::lists::ListOptions o;
    o.label = options_.label;
    o.listControl = c.list;
    // Change and delete go through the address form; without one they stay off.
    o.changeButton = formAvailable_ ? c.changeButton : 0;
    o.deleteButton = formAvailable_ ? c.deleteButton : 0;

    const auto field = [](st::FieldBase& f) { return RowColumn{&f, {}}; };
    // Evaluated while a row is built, so it checks the ADRESSNR that the record buffer holds for
    // that row against the thread's mark queue.
    const auto marked = [&adr] { return core::QueueContains(core::ThreadMarkQueue(), adr.ADRESSNR) != 0; };
    // Order matters: the mark is index 0, the icon 5, ADRESSNR 6, KATEGORIE 8, VORNAME 15, NAME
    // 16, TEL 17, the full name 34 and the full address 35, matching AddressRow; inserting or
    // removing a column shifts every later index.
    o.columns = {
        {nullptr, [marked] { return Value(std::int64_t(marked() ? 1 : 0)); }},
        constant(NoColour), constant(Silver), constant(NoColour), constant(NoColour),
        {nullptr, [marked] { return Value(std::int64_t(marked() ? 1 : 0)); }},
        field(adr.ADRESSNR), field(adr.INTERNID),
        field(adr.KATEGORIE), constant(Green), constant(NoColour), constant(NoColour), constant(NoColour),
        field(adr.ANREDE), field(adr.TITEL), field(adr.VORNAME), field(adr.NAME),
        field(adr.TEL), constant(NoColour), constant(NoColour), constant(NoColour), constant(NoColour),
        field(adr.FIRMA), field(adr.FIRMA2), field(adr.FIRMA3), field(adr.FIRMA4),
        field(adr.FAX), field(adr.EMAIL), field(adr.STRASSE), field(adr.PLZ), field(adr.ORT), field(adr.BUDDY),
        field(adr.SUCHBEGRIFF1), field(adr.SUCHBEGRIFF2),
        {nullptr, [&adr] { return Value(FullName(adr.VORNAME.get(), adr.NAME.get(), adr.FIRMA.get())); }},
        {nullptr, [&adr] {
             return Value(FullAddress(adr.STRASSE.get(), adr.LANDESID.get(), adr.PLZ.get(), adr.ORT.get()));
         }},
    };
    // The extra columns start at index 36 (AddressRow::Extra). Search term 3 and the category
    // value come after them, so their indexes move with the count of extras: with two extras,
    // search term 3 is column 38.
    o.columns.insert(o.columns.end(), options_.extraColumns.begin(), options_.extraColumns.end());
    o.columns.push_back(field(adr.SUCHBEGRIFF3));
    // The category buffer's value when the row was built (carried, not shown).
    o.columns.push_back({nullptr, [&t] { return Value(t.ADR1.KATEGORIE.get()); }});

    // Orders 1 to 17 are tabs 2 to 18; order 18 is tab 1.
    for (int order = 1; order <= SortTabCount; ++order) {
        const SortTabDecl& tab = sortTab(tabOfSortOrder(order));
        o.orders.push_back({adr.findKey(tab.key), tab.thumbTable});
    }
    // Asked by the engine on demand, so a tab change shows in the order without the engine being
    // told.
    o.selectedOrder = [this] { return sortOrderOfTab(SortTab()); };
    // Empty while no category is chosen (see CategoryChanged); otherwise it holds the filter
    // expression that reads the bound name currCategory.
    o.changingFilter = [this] { return filterText_; };
    o.selectMode = selectMode_;
    o.rowLoaded = [this](const ListRow* row) { rowLoaded(row); };
    o.orderChanged = [this] {
        // edit_ is only created in attach, so the engine may call this before it exists; the typed
        // locator text belongs to the old order and is dropped.
        if (edit_)
            edit_->clearLocator();
    };
    return o;
}

// Fills each declared control whose number matches one of the list's controls. Number 0 is skipped
// because 0 marks a control the window lacks; without that check, every unset field would match.
void AddressList::declare(ui::WindowDecl& window)
{
    core::Tables& t = core::tables();
    const AddressListControls& c = options_.controls;
    for (ui::ControlDecl& control : window.controls) {
        const int n = control.number;
        if (n == 0)
            continue;
        if (n == c.list) {
            control.from = engine_.get();
            control.format = AddressListFormat;
            control.flags |= ui::Immediate | ui::VerticalScroll | ui::HorizontalScroll | ui::AlertAllKeys;
        } else if (n == c.sortChoice) {
            control.use = sortierung_;
            control.value = std::string(SortChoiceList);
            control.format = "80L~Sortierung~@s20@";
        } else if (n == c.categoryChoice) {
            control.use = currCategory_;
            control.from = categories_.get();
            control.format = "80L~Kategorie~@s20@";
        } else if (n == c.emergency) {
            control.use = notfall_;
        } else if (const int tab = tabOfControl(n); tab != 0) {
            control.text = std::string(sortTab(tab).text);
            control.tip = std::string(sortTab(tab).tip);
        } else if (const int entryTab = tabNumberOfControl(n); entryTab != 0) {
            const SortTabDecl& sort = sortTab(entryTab);
            control.picture = std::string(sort.picture);
            if (!sort.entryTip.empty())
                control.tip = std::string(sort.entryTip);
            // An entry that hands the focus straight on to the list is left
            // out of the Tab order, or Tab could never get past it.
            if (sort.passesFocus)
                control.flags |= ui::Skip;
            if (entryTab == NumberTab) {
                // No locator: the entry shows the selected address's number.
                control.use = t.ADR.ADRESSNR;
            } else {
                // The entry shows what has been typed in this order; the record
                // buffer keeps the selected record.
                const int order = sortOrderOfTab(entryTab);
                // The getter shows the locator text only while the locator belongs to this entry's
                // order, and an empty string otherwise. The setter stores what the user typed in
                // entryTexts_[tab-1], which LocateFromEntry reads on Enter.
                control.use = runtime::VariableRef(
                    [this, order] {
                        return Value(edit_ && edit_->locatorOrder() == order ? edit_->locator().text()
                                                                             : std::string());
                    },
                    [this, entryTab](const Value& v) { entryTexts_[std::size_t(entryTab - 1)] = runtime::valueToText(v); });
            }
        }
    }
}

void AddressList::BindNames()
{
    st::BIND("currCategory", currCategory_);
}

// Linear search giving the 1-based position in tabs, or 0 when absent; a control found at tabs[2]
// yields tab 3.
int AddressList::tabOfControl(int control) const
{
    const auto& tabs = options_.controls.tabs;
    const auto found = std::find(tabs.begin(), tabs.end(), control);
    return found == tabs.end() ? 0 : int(found - tabs.begin()) + 1;
}

// The same 1-based lookup over the per-tab entries; the result is the tab the entry sits on.
int AddressList::tabNumberOfControl(int control) const
{
    const auto& entries = options_.controls.entries;
    const auto found = std::find(entries.begin(), entries.end(), control);
    return found == entries.end() ? 0 : int(found - entries.begin()) + 1;
}

// Must run after declare and before the window opens. It stores the procedure that windowed(),
// window() and refresh() use, and creates edit_.
void AddressList::attach(core::WindowProcedure& procedure)
{
    procedure_ = &procedure;
    const AddressListControls& c = options_.controls;
    // The engine reads ForceRefresh to decide whether to rebuild, and asks the procedure to
    // redisplay.
    engine_->attach(procedure.window(), [&procedure] { return procedure.ForceRefresh; },
                    [&procedure] { procedure.RedisplayWindow(); });
    procedure.checkLists = [this] { engine_->RedisplayStep(); };
    procedure.syncLists = [this] { core::lists::SyncAllLists({engine_.get()}); };
    // Chains rather than replaces: the procedure's earlier name binding runs first, then
    // currCategory is bound.
    const std::function<void()> bindMore = procedure.bindNames;
    procedure.bindNames = [this, bindMore] {
        if (bindMore)
            bindMore();
        BindNames();
    };
    const std::function<void()> setUpMore = procedure.setUp;
    // The list's set-up runs before the window's own, so the window's steps see the list's buttons
    // and sheet already prepared.
    procedure.setUp = [this, setUpMore] {
        setUp();
        if (setUpMore)
            setUpMore();
    };

    core::lists::ListEditOptions e;
    e.listControl = c.list;
    e.insertButton = formAvailable_ ? c.insertButton : 0;
    e.changeButton = formAvailable_ ? c.changeButton : 0;
    e.deleteButton = formAvailable_ ? c.deleteButton : 0;
    e.selectButton = c.selectButton;
    e.hold = core::lists::HoldBefore::ChangeAndDelete;
    e.updateForm = [] { core::CallAddressForm(); };
    core::Tables& t = core::tables();
    // One locator per sort order, in the same order as the engine's orders. The number tab uses a
    // first-digit locator, every other tab an incremental one on that tab's key field.
    for (int order = 1; order <= SortTabCount; ++order) {
        const int tab = tabOfSortOrder(order);
        st::FieldBase* keyField = t.ADR.findField(sortTab(tab).field);
        e.locators.push_back({tab == NumberTab ? core::lists::LocatorKind::FirstDigit
                                               : core::lists::LocatorKind::Incremental,
                              keyField});
    }
    const bool selectItem = options_.menuSelectItem;
    const bool selectMode = selectMode_;
    // The menu text depends on whether the page has rows and, when the menu has a select item, on
    // select mode. Without menuSelectItem the menu has only three items.
    e.popupText = [selectItem, selectMode](bool hasRows) {
        if (!selectItem)
            return std::string(hasRows ? "&Einfügen|&Bearbeiten|&Löschen" : "&Einfügen|~&Bearbeiten|~&Löschen");
        if (!hasRows)
            return std::string("Einfügen|~&Bearbeiten|~&Löschen|-|~&Uebernehmen");
        return std::string("Einfügen|&Bearbeiten|&Löschen|-|") + (selectMode ? "&Uebernehmen" : "~&Uebernehmen");
    };
    e.popupSelectItem = selectItem;
    edit_ = std::make_unique<core::lists::ListEdit>(*engine_, t.file(core::TableId::Adressen), procedure, e);
}

// Window set-up, run through the procedure's setUp. Export and print stay disabled without a
// registered target, and the dial button starts disabled until rowLoaded sees a dialable number.
// edit_->attach comes last, after the controls are prepared.
void AddressList::setUp()
{
    ui::Window& w = window();
    const AddressListControls& c = options_.controls;
    // Outside select mode the list opens on "Name"; in it on the first tab,
    // at the address the caller left in the record buffer.
    if (c.sheet)
        w.setProperty(c.sheet, ui::Property::Selected, std::int64_t(c.tabs[std::size_t((selectMode_ ? NumberTab : NameTab) - 1)]));
    colourSelectedTab();
    showFilterImages();
    if (c.selectButton && !selectMode_) {
        w.disable(c.selectButton);
        if (options_.hideSelectButton)
            w.hide(c.selectButton);
    }
    if (!formAvailable_)
        for (const int button : {c.insertButton, c.changeButton, c.deleteButton})
            if (button)
                w.disable(button);
    if (c.exportButton && !core::AddressExportRegistered())
        w.disable(c.exportButton);
    if (c.printButton && !core::PrintChoiceRegistered())
        w.disable(c.printButton);
    if (c.dialButton)
        w.disable(c.dialButton);
    w.setProperty(c.list, ui::Property::IconList, std::string(MarkIcon), 1);
    edit_->attach();
}

// With no open window or no sheet, it uses the tab chosen through SelectTab, else the default for
// the mode. Otherwise the sheet's Selected property holds a control number that is mapped back to
// a tab; an unknown control gives NumberTab.
int AddressList::SortTab() const
{
    const AddressListControls& c = options_.controls;
    if (!windowed() || !c.sheet)
        return headlessTab_ != 0 ? headlessTab_ : selectMode_ ? NumberTab : NameTab;
    // procedure_ is non-null here because windowed() was true.
    const int selected = int(runtime::valueToNumber(procedure_->window().property(c.sheet, ui::Property::Selected)));
    const int tab = tabOfControl(selected);
    return tab != 0 ? tab : NumberTab;
}

void AddressList::colourSelectedTab()
{
    const int sheet = options_.controls.sheet;
    if (!sheet)
        return;
    // Created on the first call, once the window exists, and reused for later tab moves.
    if (!tabMarking_)
        tabMarking_ = std::make_unique<core::TabMarking>(window(), sheet);
    tabMarking_->moved();
}

void AddressList::showFilterImages()
{
    ui::Window& w = window();
    const AddressListControls& c = options_.controls;
    // A filter counts as set whenever the category differs from NoCategory; the two images are
    // always shown oppositely.
    const bool filtered = !isCategory(currCategory_, NoCategory);
    if (c.filterOn)
        filtered ? w.unhide(c.filterOn) : w.hide(c.filterOn);
    if (c.filterOff)
        filtered ? w.hide(c.filterOff) : w.unhide(c.filterOff);
}

void AddressList::select(int control)
{
    // Focus is moved only with an open window and a real control, so headless callers can call it
    // freely.
    if (control && windowed())
        window().select(control);
}

void AddressList::refresh()
{
    if (windowed()) {
        // Raising ForceRefresh before the redisplay makes the engine rebuild the page, not just
        // repaint it.
        procedure().ForceRefresh = true;
        procedure().RedisplayWindow();
    } else {
        engine_->RefreshPage();
    }
}

void AddressList::SelectTab(int tab)
{
    // Tabs outside 1 to SortTabCount are ignored.
    if (tab < 1 || tab > SortTabCount)
        return;
    const AddressListControls& c = options_.controls;
    if (windowed() && c.sheet) {
        // Posting NewSelection makes TakeEvent's sheet branch recolour the tab, redisplay and
        // retitle, just as a click would.
        window().setProperty(c.sheet, ui::Property::Selected, std::int64_t(c.tabs[std::size_t(tab - 1)]));
        window().post(ui::EVENT::NewSelection, c.sheet);
        return;
    }
    // Headless: the tab is stored for SortTab, and the engine re-checks its order through
    // selectedOrder.
    headlessTab_ = tab;
    engine_->CheckListOrder();
}

void AddressList::ChooseCategory(const std::string& category)
{
    currCategory_ = category;
    CategoryChanged();
}

// Runs after the engine has loaded the selected row into the record buffer; row is null when the
// page is empty.
void AddressList::rowLoaded(const ListRow* row)
{
    const AddressListControls& c = options_.controls;
    if (windowed() && c.dialButton) {
        // The row's own number, never what a locator typed, and only one
        // that dials: a button that would do nothing is not offered.
        if (row && !runtime::platform::dialablePart(runtime::valueToText(row->columns[AddressRow::Tel])).empty())
            window().enable(c.dialButton);
        else
            window().disable(c.dialButton);
    }
    if (windowed()) {
        const int tab = SortTab();
        // SortTab always returns 1 to 18, so the index is in range. The number-tab entry is not
        // toggled because it shows the buffer's number.
        const int entry = c.entries[std::size_t(tab - 1)];
        if (entry && tab != NumberTab) {
            if (row)
                window().enable(entry);
            else
                window().disable(entry);
        }
    }
    if (options_.rowLoaded)
        options_.rowLoaded(row);
}

// ---- Title, order, category ------------------------------------------------------

void AddressList::ShowOrderInTitle()
{
    // The order title and the sort choice are updated even without a window, so headless callers
    // can read them through OrderTitle and SORTIERUNG.
    const SortTabDecl& tab = sortTab(SortTab());
    orderTitle_ = std::string(tab.orderTitle);
    sortierung_ = std::string(tab.sortChoice);
    if (!windowed())
        return;
    window().setProperty(0, ui::Property::Title, ListTitle(orderTitle_, currCategory_));
    if (options_.controls.sortChoice)
        window().display(options_.controls.sortChoice);
    select(options_.controls.list);
}

// Reads every category record in the order of the category key into the drop list, then picks the
// current category.
void AddressList::LoadCategoryChoices()
{
    core::Tables& t = core::tables();
    st::TableFile& file = t.file(core::TableId::AdressKategorie);
    std::vector<std::string>& entries = categories_->entries;
    entries.clear();
    {
        st::View view(file);
        view.setFilter("");
        // A failing key set or open shows a message, and the read loop still follows.
        if (file.set(t.ADR1.KEYKATEGORIE) != st::NoError || view.open() != st::NoError)
            core::ShowStockMessage0(36);
        for (;;) {
            // RecordNotAvailable ends the read normally; any other error shows a message, asks the
            // window to close and returns with the entries read so far.
            const int code = view.next();
            if (code == st::RecordNotAvailable)
                break;
            if (code != st::NoError) {
                core::ShowStockMessage1(35, "AdressKategorie");
                window().post(ui::EVENT::CloseWindow);
                return;
            }
            entries.push_back(t.ADR1.KATEGORIE.get());
        }
        view.close();
    }
    const int control = options_.controls.categoryChoice;
    // With no categories the current one is cleared; a blank current category takes the first
    // entry.
    if (entries.empty()) {
        currCategory_.clear();
    } else if (currCategory_.find_first_not_of(' ') == std::string::npos) {
        currCategory_ = entries.front();
    }
    if (control) {
        window().display(control);
        // The choice is the 1-based position of the matching entry, or 0 when there is none: with
        // entries A and B, B gives 2 and C gives 3, which becomes 0.
        int selected = int(entries.size()) + 1; // none: past the last entry
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == currCategory_) {
                selected = int(i) + 1;
                break;
            }
        if (ui::Control* drop = window().control(control))
            drop->setChoice(selected <= int(entries.size()) ? selected : 0);
    }
}

// No category means no filter and an unchecked emergency box; any other category sets the filter
// expression, which reads currCategory, and ticks the box only for the emergency category. Title,
// refresh and focus follow in every case.
void AddressList::CategoryChanged()
{
    if (isCategory(currCategory_, NoCategory)) {
        notfall_ = 0;
        filterText_.clear();
    } else {
        notfall_ = isCategory(currCategory_, EmergencyCategory) ? 1 : 0;
        filterText_ = std::string(CategoryFilter);
    }
    if (windowed())
        showFilterImages();
    ShowOrderInTitle();
    refresh();
    select(options_.controls.list);
}

void AddressList::LocateFromEntry(int tab)
{
    core::Tables& t = core::tables();
    st::FieldBase* keyField = t.ADR.findField(sortTab(tab).field);
    // The typed text is fitted to the key field's size before use; an empty result leaves the list
    // where it is.
    const std::string text = runtime::storage::fitText(entryTexts_[std::size_t(tab - 1)], keyField->size());
    if (text.empty())
        return;
    keyField->setValue(text);
    engine_->PositionList(2);
    // The locator keeps the text so that the entry's getter shows it after the redisplay.
    edit_->setLocatorText(text);
    select(options_.controls.list);
    engine_->QueueRowSelected();
}

// An address the frame could not read again is not acted on; one that
// another station deleted leaves the list.
bool AddressList::selectedReadAgain()
{
    // refresh is passed so the engine can rebuild the page when the selected record is gone.
    return engine_->SelectedRecordRead([this] { refresh(); });
}

// ---- Marks ---------------------------------------------------------------------------

void AddressList::MarkCurrent()
{
    // Re-reading first ensures the buffer's ADRESSNR is the selected row's before it is marked.
    if (engine_->RecordsInQueue() == 0)
        return;
    if (!selectedReadAgain())
        return;
    core::ThreadMarkQueue().add(core::tables().ADR.ADRESSNR);
    refresh();
}

void AddressList::UnmarkCurrent()
{
    if (engine_->RecordsInQueue() == 0)
        return;
    // Unlike MarkCurrent, no re-read: the number in the record buffer is removed as it stands.
    core::ThreadMarkQueue().remove(core::tables().ADR.ADRESSNR);
    refresh();
}

namespace {

// The address numbers of the list's view, read alone; false after a read
// error (the numbers read so far are kept).
bool numbersInView(core::lists::ListEngine& engine, std::vector<std::int32_t>& numbers)
{
    core::Adressen& adr = core::tables().ADR;
    // Which numbers, not their order, matters: the number key reads them
    // without visiting the records, and in the order the marks keep.
    const int code = engine.ReadNumbersInView(
        adr.ADRESSNR, [&](std::int64_t number) { numbers.push_back(std::int32_t(number)); }, &adr.KEYADRESSNR);
    // A read that ends with RecordNotAvailable has reached the end; any other code shows a
    // message.
    if (code == st::RecordNotAvailable)
        return true;
    core::ShowStockMessage1(35, core::tableLabel(core::TableId::Adressen));
    return false;
}

} // namespace

// Marking or unmarking a whole view reads all of it: on a large table the
// window is busy for a moment, and the wait cursor says so.
class AddressList::WaitCursor {
public:
    // The window is captured only when one is open, so the destructor restores the cursor of the
    // same window and does nothing headless; copying is deleted so the cursor is never restored
    // twice.
    explicit WaitCursor(AddressList& list) : window_(list.windowed() ? &list.window() : nullptr)
    {
        if (window_)
            window_->setProperty(0, ui::Property::Cursor, std::int64_t{1});
    }
    ~WaitCursor()
    {
        if (window_)
            window_->setProperty(0, ui::Property::Cursor, std::int64_t{0});
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    ui::Window* window_;
};

void AddressList::MarkAllInView()
{
    if (engine_->RecordsInQueue() == 0)
        return;
    WaitCursor busy(*this);
    std::vector<std::int32_t> numbers;
    // The result is not checked: after a read error, the numbers read so far are still marked.
    numbersInView(*engine_, numbers);
    core::ThreadMarkQueue().addAll(std::move(numbers));
    refresh();
}

void AddressList::MarkAllRemove()
{
    // No rows is no reason to keep marks: without a filter every mark goes,
    // those of addresses deleted since they were marked too.
    core::MarkQueue& marks = core::ThreadMarkQueue();
    // A filter that is empty or only spaces frees every mark without reading the table.
    if (filterText_.find_first_not_of(' ') == std::string::npos) {
        marks.FREE();
    } else {
        WaitCursor busy(*this);
        std::vector<std::int32_t> numbers;
        numbersInView(*engine_, numbers);
        marks.removeAll(std::move(numbers));
    }
    refresh();
}

// ---- Buttons that call other windows ------------------------------------------------

void AddressList::ExportMarked()
{
    // Focus goes to the list first, so the message boxes below leave it there.
    select(options_.controls.list);
    if (core::ThreadMarkQueue().RECORDS() == 0) {
        ui::MESSAGE(NoMarksMessage, NoMarksCaption, ui::MessageIcon::Exclamation, ui::BUTTON::OK);
        return;
    }
    st::TableFile& file = core::tables().file(core::TableId::Adressen);
    // Only the already-locked code stops the export; with any other result the export is called,
    // and the file is unlocked when it returns.
    if (file.lock(1) == st::FileIsAlreadyLocked) {
        ui::MESSAGE(ExportLockedMessage, ExportLockedCaption, ui::MessageIcon::Exclamation, ui::BUTTON::OK);
        return;
    }
    // The lock stands for as long as the export's window is open.
    core::CallAddressExport();
    file.unlock();
}

void AddressList::PrintList()
{
    // Passes the buffer's current address number and this window's tab.
    core::CallPrintChoice(core::tables().ADR.ADRESSNR, SortTab());
    select(options_.controls.list);
}

void AddressList::DialSelected()
{
    // The button acts after the selected record was read again: its own
    // number, never a locator's text, and nothing without a row.
    if (engine_->RecordsInQueue() == 0)
        return;
    if (!selectedReadAgain())
        return;
    // After the re-read, TEL holds the selected row's own number.
    Dial(core::tables().ADR.TEL.get(), core::ProgramNameText);
}

// ---- Events -------------------------------------------------------------------------------

bool AddressList::TakeEvent()
{
    ui::Window& w = window();
    const AddressListControls& c = options_.controls;
    const int event = w.event();
    const int field = w.field();

    if (field == 0) {
        if (event == ui::EVENT::OpenWindow) {
            // The title follows once the window runs.
            if (c.sheet)
                w.post(ui::EVENT::NewSelection, c.sheet);
            LoadCategoryChoices();
        }
        return edit_->TakeEvent();
    }
    if (field == c.sheet) {
        if (event == ui::EVENT::NewSelection) {
            colourSelectedTab();
            procedure().RedisplayWindow();
            ShowOrderInTitle();
        } else if (event == ui::EVENT::Accepted || event == ui::EVENT::TabChanging || event == ui::EVENT::Selected) {
            procedure().RedisplayWindow();
        }
        return true;
    }
    if (field == c.sortChoice) {
        if (event == ui::EVENT::NewSelection)
            SelectTab(tabOfSortChoice(w.choice(c.sortChoice)));
        return true;
    }
    if (field == c.categoryChoice) {
        if (event == ui::EVENT::NewSelection)
            CategoryChanged();
        return true;
    }
    if (field == c.emergency) {
        if (event == ui::EVENT::Accepted) {
            // By now the bound notfall_ holds the new check state; posting NewSelection on the
            // category drop list routes through CategoryChanged.
            currCategory_ = std::string(notfall_ ? EmergencyCategory : NoCategory);
            w.post(ui::EVENT::NewSelection, c.categoryChoice);
        }
        return true;
    }
    if (const int tab = tabNumberOfControl(field); tab != 0) {
        // Enter runs the entry's locator; a plain selection of an entry that passes focus sends it
        // on to the list.
        if (event == ui::EVENT::Accepted && sortTab(tab).entryLocator)
            LocateFromEntry(tab);
        else if (event == ui::EVENT::Selected && sortTab(tab).passesFocus)
            select(c.list);
        return true;
    }
    if (event == ui::EVENT::Accepted) {
        // Each button is paired with its routine; a button number of 0 never matches.
        const std::pair<int, void (AddressList::*)()> buttons[] = {
            {c.markButton, &AddressList::MarkCurrent},     {c.unmarkButton, &AddressList::UnmarkCurrent},
            {c.markAllButton, &AddressList::MarkAllInView}, {c.unmarkAllButton, &AddressList::MarkAllRemove},
            {c.exportButton, &AddressList::ExportMarked},  {c.printButton, &AddressList::PrintList},
            {c.dialButton, &AddressList::DialSelected},
        };
        for (const auto& [button, routine] : buttons)
            if (button != 0 && field == button) {
                (this->*routine)();
                // Export and print place the focus themselves, so only the other routines return
                // it to the list.
                if (routine != &AddressList::ExportMarked && routine != &AddressList::PrintList)
                    select(c.list);
                return true;
            }
    }
    return edit_->TakeEvent();
}

} // namespace addresses
