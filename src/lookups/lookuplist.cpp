/*
 * Runs every lookup list window from one declaration. A ListEngine over the table provides the
 * one-column list, a WindowProcedure opens the window, and a ListEdit drives the insert, change
 * and delete buttons and the update form. The engine must exist before the procedure, because the
 * list control's declaration points at it. The edit is attached only once the window has opened.
 * Each accepted event goes first to the optional toolbar forwarding and then to the edit.
 * Selections the edit takes re-run the row protection, and some events it leaves redisplay the
 * window.
 */
#include "lookups/lookuplist.h"

#include <utility>

#include "core/forms/procedure.h"
#include "core/lists/listedit.h"
#include "core/lists/listengine.h"
#include "runtime/ui/events.h"

namespace lookups {

namespace ui = runtime::ui;
using core::lists::ListEdit;
using core::lists::ListEngine;

namespace {

// The browse toolbar as the salutation list drives it. No window declares
// the controls 2000 to 2012 today; the forwarding keeps working for a
// window that does.
class ToolbarForwarding {
public:
    explicit ToolbarForwarding(ui::Window& window) : window_(window) {}

    // Targets the list and its three buttons while SELECTBUTTON stays 0. The sync that follows
    // sets ToolbarMode, and without it forward does nothing.
    void BindToolbarToMainList()
    {
        targets_ = ToolbarTargets{};
        targets_.LISTBOX = ListBox;
        targets_.INSERTBUTTON = InsertButton;
        targets_.CHANGEBUTTON = ChangeButton;
        targets_.DELETEBUTTON = DeleteButton;
        SyncToolbarState();
    }

    void SyncToolbarState()
    {
        namespace tb = BrowseToolbar;
        window_.enable(tb::Bottom, tb::Locate);
        // Each toolbar edit control copies the enabled state of its button, and an unset target
        // leaves the toolbar control as it is.
        const std::pair<int, int> mirrors[] = {{targets_.INSERTBUTTON, tb::Insert},
                                               {targets_.CHANGEBUTTON, tb::Change},
                                               {targets_.DELETEBUTTON, tb::Delete}};
        for (const auto& [button, toolbarControl] : mirrors)
            if (button != 0)
                setEnabled(toolbarControl, enabled(button));
        window_.disable(tb::History);
        // This is the mode forward checks, and in this file it is set only here.
        ToolbarMode = 2;
        for (const auto& [control, tip] : ToolbarTips())
            window_.setProperty(control, ui::Property::Tip, std::string(tip));
        window_.display(tb::First, tb::Last);
    }

    // Every event but the window's own opening, focus, size and rejected input.
    void forward(int event)
    {
        if (ToolbarMode != 2 || event == ui::EVENT::OpenWindow || event == ui::EVENT::GainFocus
            || event == ui::EVENT::Sized || event == ui::EVENT::Rejected)
            return;
        ForwardToolbarScroll();
        ForwardToolbarEdit();
    }

    int ToolbarMode = 0;

private:
    void ForwardToolbarScroll()
    {
        SyncToolbarState();
        const int accepted = window_.accepted();
        // The range from Bottom to Help includes History, which ToolbarForward maps to nothing.
        // The edit controls below Bottom are left to ForwardToolbarEdit.
        if (accepted < BrowseToolbar::Bottom || accepted > BrowseToolbar::Help)
            return;
        perform(ToolbarForward(targets_, accepted));
    }

    void ForwardToolbarEdit()
    {
        namespace tb = BrowseToolbar;
        window_.disable(tb::Delete);
        window_.disable(tb::Change);
        if (targets_.DELETEBUTTON != 0 && enabled(targets_.DELETEBUTTON))
            window_.enable(tb::Delete);
        if (targets_.CHANGEBUTTON != 0 && enabled(targets_.CHANGEBUTTON))
            window_.enable(tb::Change);
        const int accepted = window_.accepted();
        if (accepted >= tb::Insert && accepted <= tb::Delete)
            perform(ToolbarForward(targets_, accepted));
    }

    void perform(const std::optional<ToolbarAction>& action)
    {
        if (!action)
            return;
        // An action with event 0 is a key press, which is how Help gives F1.
        if (action->event == 0)
            ui::PRESSKEY(action->keyCode);
        else
            window_.post(action->event, action->control);
    }

    bool enabled(int control)
    {
        // A control the window lacks counts as disabled, so its toolbar control stays off.
        const ui::Control* c = window_.control(control);
        return c && c->isEnabled();
    }
    void setEnabled(int control, bool on)
    {
        if (on)
            window_.enable(control);
        else
            window_.disable(control);
    }

    ui::Window& window_;
    ToolbarTargets targets_;
};

} // namespace

void RunLookupList(LookupListDecl decl)
{
    core::Tables& t = core::tables();
    runtime::storage::TableFile& file = t.file(decl.table);

    core::lists::ListOptions options;
    options.listControl = ListBox;
    options.changeButton = ChangeButton;
    options.deleteButton = DeleteButton;
    options.displayFields = {decl.field};
    options.orders = {{decl.key, true}};
    options.fixedFilter = decl.fixedFilter;
    ListEngine list(file, options);
    // The list control reads its rows from this local engine, which lives until the function
    // returns.
    for (ui::ControlDecl& control : decl.window.controls)
        if (control.number == ListBox)
            control.from = &list;

    core::WindowProcedure procedure(std::move(decl.window), {decl.procedure, {decl.table}, ListBox});
    // The callbacks capture procedure by reference, so they are valid only while this function
    // runs.
    list.attach(procedure.window(), [&] { return procedure.ForceRefresh; }, [&] { procedure.RedisplayWindow(); });
    procedure.checkLists = [&] { list.RedisplayStep(); };
    procedure.syncLists = [&] { core::lists::SyncAllLists({&list}); };

    core::lists::ListEditOptions editOptions;
    editOptions.listControl = ListBox;
    editOptions.insertButton = InsertButton;
    editOptions.changeButton = ChangeButton;
    editOptions.deleteButton = DeleteButton;
    editOptions.hold = core::lists::HoldBefore::ChangeAndDelete;
    editOptions.updateForm = decl.updateForm;
    editOptions.doubleClick = decl.doubleClick;
    editOptions.locators = {{core::lists::LocatorKind::FirstLetter, decl.field}};
    editOptions.editMenu = decl.editMenu;
    ListEdit edit(list, file, procedure, editOptions);

    ToolbarForwarding toolbar(procedure.window());
    procedure.OpenProcedureWindow();
    // A window that fails to open ends the list before the edit or the toolbar is attached.
    if (!procedure.windowOpened())
        return;
    edit.attach();
    if (decl.toolbar)
        toolbar.BindToolbarToMainList();

    // The protection follows every new selection; reloading enabled the
    // buttons again and posts the selection that protects once more.
    auto protect = [&] {
        // Without a predicate, with an empty list or with no current choice, the buttons keep
        // their state.
        if (!decl.isProtected || list.RecordsInQueue() == 0 || list.CurrentChoice() == 0)
            return;
        // The first column is read as text: a row "Herr" becomes "HERR" inside IsBuiltInAnrede and
        // disables both buttons.
        const std::string shown = runtime::valueToText(list.row(list.CurrentChoice()).columns.at(0));
        ui::Window& w = procedure.window();
        if (decl.isProtected(shown)) {
            w.disable(ChangeButton);
            w.disable(DeleteButton);
        } else {
            w.enable(ChangeButton);
            w.enable(DeleteButton);
        }
    };

    while (procedure.accept()) {
        const int event = ui::EVENT();
        // The toolbar sees each event before the edit can take it.
        if (decl.toolbar)
            toolbar.forward(event);
        if (edit.TakeEvent()) {
            // Only a new selection on the list re-runs the protection; the other events the edit
            // takes need nothing more.
            if (event == ui::EVENT::NewSelection && ui::FIELD() == ListBox)
                protect();
            continue;
        }
        // Of the events the edit left alone, only these three kinds redisplay the window.
        if (event == ui::EVENT::Accepted || event == ui::EVENT::TabChanging || event == ui::EVENT::Selected)
            procedure.RedisplayWindow();
    }
}

ui::ControlDecl ListBoxControl(std::string format, ui::DialogRect at, int parent)
{
    ui::ControlDecl list;
    // The control always gets the number ListBox, which RunLookupList searches for to attach the
    // engine.
    list.number = ListBox;
    list.kind = ui::ControlKind::List;
    list.format = std::move(format);
    list.at = at;
    list.parent = parent;
    list.message = BrowsingRecords;
    list.flags = ui::Immediate | ui::VerticalScroll | ui::AlertAllKeys;
    return list;
}

void AddEditButtons(ui::WindowDecl& window, int y, std::string insertTip, std::string changeTip,
                    std::string deleteTip)
{
    const int width = 40;
    // Three 40-wide buttons and four equal gaps share the width. For a width of 130 the gap is
    // (130 - 120) / 4 = 2, putting the buttons at x 2, 44 and 86, and a window narrower than 120
    // gives a negative gap.
    const int gap = (window.at.width - 3 * width) / 4;
    window.controls.push_back(Button(InsertButton, "&Einfügen", std::move(insertTip), {gap, y, width, 14}));
    window.controls.push_back(Button(ChangeButton, "&Bearbeiten", std::move(changeTip), {2 * gap + width, y, width, 14}));
    window.controls.push_back(
        Button(DeleteButton, "&Löschen", std::move(deleteTip), {3 * gap + 2 * width, y, width, 14}));
}

} // namespace lookups
