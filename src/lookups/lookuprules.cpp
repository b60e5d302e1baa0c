/*
 * Holds the lookup rules that need no window: the protected salutations and title, compared
 * clipped and upper-cased, and the category's audit stamps. It also maps an accepted browse
 * toolbar control to the event or key it forwards, and supplies the tips the toolbar shows.
 */
#include "lookups/lookuprules.h"

#include <array>
#include <string>

#include "runtime/text/characters.h"
#include "runtime/ui/events.h"
#include "runtime/ui/keycodes.h"

namespace lookups {

namespace {

std::string clippedUpper(std::string_view text)
{
    return runtime::text::upper(runtime::text::clip(text));
}

} // namespace

bool IsBuiltInAnrede(std::string_view anrede)
{
    // Only an exact match after clipping and upper-casing counts: "frau" matches FRAU, while "Frau
    // Dr" matches nothing.
    static constexpr std::array<std::string_view, 5> builtIn{"(KEINE)", "FIRMA", "FAMILIE", "FRAU", "HERR"};
    const std::string key = clippedUpper(anrede);
    for (std::string_view value : builtIn)
        if (key == value)
            return true;
    return false;
}

bool IsBuiltInTitel(std::string_view titel)
{
    // "(kein)" is protected, but "(KEINE)" is not.
    return clippedUpper(titel) == "(KEIN)";
}

void StampKategorie(core::AdressKategorie& record, const std::vector<runtime::Value>& saved, std::int32_t today,
                    std::int32_t now)
{
    // Zero counts as unset, so a stamp that is already present is kept.
    if (record.INSERTDATE.get() == 0)
        record.INSERTDATE = today;
    if (record.INSERTTIME.get() == 0)
        record.INSERTTIME = now;
    // The current values are read after the insert stamps are filled and in fields() order, so
    // they line up with a snapshot taken the same way.
    std::vector<runtime::Value> current;
    for (const runtime::storage::FieldBase* field : record.fields())
        current.push_back(field->value());
    if (current != saved) {
        record.CHANGEDATE = today;
        record.CHANGETIME = now;
    }
}

std::optional<ToolbarAction> ToolbarForward(const ToolbarTargets& targets, int accepted)
{
    namespace tb = BrowseToolbar;
    using runtime::ui::EVENT;
    auto post = [](int event, int control) -> std::optional<ToolbarAction> {
        // An unset target gives no action.
        if (control == 0)
            return std::nullopt;
        return ToolbarAction{event, control, 0};
    };
    switch (accepted) {
    case tb::Bottom: return post(EVENT::ScrollBottom, targets.LISTBOX);
    case tb::Top: return post(EVENT::ScrollTop, targets.LISTBOX);
    case tb::PageDown: return post(EVENT::PageDown, targets.LISTBOX);
    case tb::PageUp: return post(EVENT::PageUp, targets.LISTBOX);
    case tb::Down: return post(EVENT::ScrollDown, targets.LISTBOX);
    case tb::Up: return post(EVENT::ScrollUp, targets.LISTBOX);
    case tb::Locate: return post(EVENT::Locate, targets.LISTBOX);
    case tb::Help: return ToolbarAction{0, 0, runtime::ui::KeyCodes::F1};
    case tb::Insert: return post(EVENT::Accepted, targets.INSERTBUTTON);
    case tb::Change: return post(EVENT::Accepted, targets.CHANGEBUTTON);
    case tb::Delete: return post(EVENT::Accepted, targets.DELETEBUTTON);
    // Select, History and any other number forward nothing.
    default: return std::nullopt;
    }
}

std::vector<std::pair<int, std::string_view>> ToolbarTips()
{
    namespace tb = BrowseToolbar;
    // Change, Delete, Select, Locate, History and Help get no tip.
    return {{tb::Bottom, "Go to the Last Page"}, {tb::Top, "Go to the First Page"},
            {tb::PageDown, "Go to the Next Page"}, {tb::PageUp, "Go to the Prior Page"},
            {tb::Down, "Go to the Next Record"}, {tb::Up, "Go to the Prior Record"},
            {tb::Insert, "Insert a new Record"}};
}

} // namespace lookups
