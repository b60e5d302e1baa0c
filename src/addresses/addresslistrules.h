#pragma once
// What the address list decides from its state alone: the eighteen sort
// tabs with their keys, locators, thumbs and texts, the order behind a tab,
// the sort drop list, the window title, the derived columns and the filter.
// Pure functions and tables; the list (addresslist.h) wires them to the window.

#include <array>
#include <string>
#include <string_view>

namespace addresses {

inline constexpr int SortTabCount = 18;
inline constexpr int NumberTab = 1; // "AdressNr"
inline constexpr int NameTab = 4;   // selected when a window opens outside select mode
inline constexpr int TelTab = 9;

// One tab of the sort sheet: the order's key, its entry, locators and texts.
struct SortTabDecl {
    std::string_view text;    // tab text
    std::string_view tip;     // tab tip; empty: none
    std::string_view key;     // key of Adressen
    std::string_view field;   // the key's field, shown by the tab's entry
    std::string_view picture; // the entry's picture
    std::string_view entryTip;
    bool passesFocus = false;  // the entry hands the focus straight on to the list
    bool incremental = false;  // typed characters build a locator text
    bool entryLocator = false; // Enter in the entry locates
    bool thumbTable = false;   // dragging the thumb between the ends locates
    std::string_view orderTitle; // first part of the window title
    std::string_view sortChoice; // the order's text in the sort drop list
};

// Tabs 1 to 18 in sheet order (index 0 is tab 1).
const std::array<SortTabDecl, SortTabCount>& SortTabs();
const SortTabDecl& sortTab(int tab);

// The list's sort order behind a tab: tab 1 gives order 18, tabs 2 to 18
// orders 1 to 17; any other tab 18. And back.
int sortOrderOfTab(int tab);
int tabOfSortOrder(int order);

// The sort drop list: its entries, and the tab of entry n (1-based; 0 for
// none). It offers the orders in another sequence than the tabs.
inline constexpr std::string_view SortChoiceList =
    "Adress-Nr|Fremd-ID|Kategorie|Name|Vorname|Alias|Firma1|Firma2|Firma3|Firma4|PLZ|Ort|Tel|Fax|eMail|Such1|"
    "Such2|Such3";
int tabOfSortChoice(int entry);

// The window title: the tab's order title, four blanks and the category.
std::string ListTitle(std::string_view orderTitle, std::string_view category);

// The category filter value that means "no filter", and the emergency one.
inline constexpr std::string_view NoCategory = "Aus";
inline constexpr std::string_view EmergencyCategory = "Notfall";
// The view's filter over the bound category value.
inline constexpr std::string_view CategoryFilter = "ADR:Kategorie = CurrCategory";
// Whether a category value names `name`, without regard to case or trailing blanks.
bool isCategory(std::string_view value, std::string_view name);

// The derived columns, each cut to its width of 50.
inline constexpr int DerivedWidth = 50;
// First name, a blank, name, a blank, the first company line.
std::string FullName(std::string_view firstName, std::string_view name, std::string_view company);
// Street, a blank, the country code directly followed by the postcode, a blank, the town.
std::string FullAddress(std::string_view street, std::string_view country, std::string_view postcode,
                        std::string_view town);

} // namespace addresses
