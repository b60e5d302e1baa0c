#pragma once
// The rules of the lookup lists that do not need a window: which rows are
// protected, the category list's filter, the single title list, the
// category's audit stamps and the browse toolbar's forwarding.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/tables.h"
#include "runtime/base/variable.h"

namespace lookups {

// The built-in salutations "(KEINE)", "FIRMA", "FAMILIE", "FRAU" and "HERR",
// compared clipped and upper-cased: the list lets the user neither change
// nor delete them.
bool IsBuiltInAnrede(std::string_view anrede);
// The built-in title "(KEIN)", compared the same way.
bool IsBuiltInTitel(std::string_view titel);

// "Aus" (no category filter) and "Unbekannt" (blank category) mean something
// to the address windows; the category list never shows them.
inline constexpr std::string_view KategorieFilter = "(ADR1:Kategorie <> 'Aus' AND ADR1:Kategorie <> 'Unbekannt')";

// Only one title list may be open in the whole process: the counter of
// core::SingleInstance for this kind.
inline constexpr const char* TitleListKind = "BrowseTitel";

// The category's audit stamps at EVENT:Completed, before anything is
// written: missing creation stamps are filled, and when the record then
// differs from `saved` (the record as the form opened it) the change stamps
// are set. `today` is a day number, `now` a clock time.
void StampKategorie(core::AdressKategorie& record, const std::vector<runtime::Value>& saved, std::int32_t today,
                    std::int32_t now);

// The browse toolbar of the salutation list: controls 2000 to 2012 that
// forward to the list and its buttons.
namespace BrowseToolbar {
inline constexpr int Insert = 2000;
inline constexpr int Change = 2001;
inline constexpr int Delete = 2002;
inline constexpr int Select = 2003;
inline constexpr int Bottom = 2004;
inline constexpr int Top = 2005;
inline constexpr int PageDown = 2006;
inline constexpr int PageUp = 2007;
inline constexpr int Down = 2008;
inline constexpr int Up = 2009;
inline constexpr int Locate = 2010;
inline constexpr int History = 2011;
inline constexpr int Help = 2012;
inline constexpr int First = Insert;
inline constexpr int Last = Help;
} // namespace BrowseToolbar

// What the toolbar forwards to.
struct ToolbarTargets {
    int LISTBOX = 0;
    int INSERTBUTTON = 0;
    int CHANGEBUTTON = 0;
    int DELETEBUTTON = 0;
    int SELECTBUTTON = 0;
};

// What an accepted toolbar control does: an event posted to a target
// control, or a key pressed.
struct ToolbarAction {
    int event = 0;   // 0: a key press
    int control = 0; // the target of the event
    int keyCode = 0; // the key pressed
    bool operator==(const ToolbarAction&) const = default;
};

// The scroll and help controls (2004 to 2010, 2012) and the edit controls
// (2000 to 2002) forward; the history control and unset targets do nothing.
std::optional<ToolbarAction> ToolbarForward(const ToolbarTargets& targets, int accepted);

// The tips the toolbar state gives, by control.
std::vector<std::pair<int, std::string_view>> ToolbarTips();

} // namespace lookups
