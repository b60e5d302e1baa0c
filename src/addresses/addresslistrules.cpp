/*
 * Implements the address list's pure rules: the table of eighteen sort tabs, the mappings between
 * tab, sort order and sort drop-list entry, the window title, the category test and the two
 * derived columns. Text inputs are clipped of trailing blanks before they are joined or compared.
 * The derived columns are cut to DerivedWidth through the storage layer's cutText. The tab table
 * is a function-local static, built on the first call and returned by reference, so sortTab and
 * every caller share the same entries.
 */
#include "addresses/addresslistrules.h"

#include "runtime/storage/record.h"
#include "runtime/text/characters.h"

namespace addresses {

namespace {

// Drops trailing blanks only; leading blanks stay. An empty or all-blank text gives an empty view,
// because find_last_not_of then returns npos. Example: "Ort  " gives "Ort".
std::string_view clipped(std::string_view text)
{
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// Cuts the joined text to `width` through the storage layer and returns it as an owned string, so
// the result does not depend on the temporary that callers pass in.
std::string cut(const std::string& text, int width)
{
    return std::string(runtime::storage::cutText(text, width));
}

} // namespace

// Index 0 is tab 1. Each entry follows SortTabDecl's order: text, tip, key, field, picture and
// entry tip, then the flags passesFocus, incremental, entryLocator and thumbTable, then the order
// title and the sort choice.
const std::array<SortTabDecl, SortTabCount>& SortTabs()
{
    // clang-format off
    static const std::array<SortTabDecl, SortTabCount> tabs{{
        {"AdressNr", "Sortieren nach Adressnummern", "KEYADRESSNR", "ADRESSNR", "@n-13", "Suchbegriff [Adress-Nr]",
         true, false, false, true, " Tabelle Adressen [Schlüssel AdressNr.]", "Adress-Nr"},
        {"Fremd ID", "", "KEYFREMDID", "INTERNID", "@s20", "Interne Nummer",
         false, true, true, false, " Tabelle Adressen [Schlüssel Fremd-ID]", "Fremd-ID"},
        {"Kategorie", "Kategoriefilter ermöglichen", "KEYKATEGORIE", "KATEGORIE", "@s20", "",
         false, true, true, true, " Tabelle Adressen [Schlüssel Kategorie]", "Kategorie"},
        {"Name", "Sortieren nach Namen (Voreinstellung)", "KEYNAME", "NAME", "@s20", "Suchbegriff [Name]",
         true, true, true, true, " Tabelle Adressen [Schlüssel Name]", "Name"},
        {"Vorname", "Sortieren nach Vornamen", "KEYVORNAME", "VORNAME", "@s20", "Suchbegriff [Vorname]",
         true, true, true, true, " Tabelle Adressen [Schlüssel Vorname]", "Vorname"},
        {"Firma 1", "Sortieren nach Firmenbezeichnung 1", "KEYFIRMA", "FIRMA", "@s30", "Suchbegriff [Firma]",
         false, true, true, true, " Tabelle Adressen [Schlüssel Firma]", "Firma1"},
        {"PLZ", "Sortieren nach Postleitzahl", "KEYPLZ", "PLZ", "@s5", "",
         false, true, true, false, " Tabelle Adressen [Schlüssel PLZ]", "PLZ"},
        {"Ort", "Sortieren nach Ort", "KEYORT", "ORT", "@s30", "",
         false, true, true, false, " Tabelle Adressen [Schlüssel Ort]", "Ort"},
        {"Tel", "Sortiren nach Telefon Nr.", "KEYTEL", "TEL", "@s20", "",
         false, true, true, false, " Tabelle Adressen [Schlüssel Tel]", "Tel"},
        {"Fax", "Sortieren nach Fax Nr.", "KEYFAX", "FAX", "@s20", "",
         false, true, true, false, " Tabelle Adressen [Schlüssel Fax]", "Fax"},
        {"Firma 2", "", "KEYFIRMA2", "FIRMA2", "@s40", "",
         false, true, true, false, " Tabelle Adressen [Schlüssel Firma-2]", "Firma2"},
        {"Firma 3", "", "KEYFIRMA3", "FIRMA3", "@s40", "",
         false, true, true, false, " Tabelle Adressen [Schlüssel Firma-3]", "Firma3"},
        {"Firma 4", "", "KEYFIRMA4", "FIRMA4", "@s40", "",
         false, true, true, false, " Tabelle Adressen [Schlüssel Firma-4]", "Firma4"},
        {"Alias", "", "KEYALIAS", "BUDDY", "@s20", "",
         false, true, true, false, " Tabelle Adressen [Schlüssel Alias]", "Alias"},
        {"eMail", "", "KEYEMAIL", "EMAIL", "@s40", "",
         false, true, true, false, " Tabelle Adressen [Schlüssel eMail]", "eMail"},
        {"Such 1", "", "KEYSUCH1", "SUCHBEGRIFF1", "@s20", "",
         false, true, true, false, " Tabelle Adressen [Schlüssel Such-1]", "Such1"},
        {"Such 2", "", "KEYSUCH2", "SUCHBEGRIFF2", "@s20", "",
         false, true, true, false, " Tabelle Adressen [Schlüssel Such-2]", "Such2"},
        {"Such3", "", "KEYSUCH3", "SUCHBEGRIFF3", "@s20", "",
         false, true, true, false, " Tabelle Adressen [Schlüssel Such-3]", "Such3"},
    }};
    // clang-format on
    return tabs;
}

const SortTabDecl& sortTab(int tab)
{
    // Tabs outside 1 to 18 (0, negative or too large) fall back to tab 1's entry, so at() never
    // sees a bad index and never throws here. Example: tab 4 gives index 3, the Name entry.
    return SortTabs().at(std::size_t(tab >= 1 && tab <= SortTabCount ? tab - 1 : 0));
}

int sortOrderOfTab(int tab)
{
    // Tab 1 sorts last: tab 2 gives order 1 and tab 18 gives order 17. Tab 1 and any out-of-range
    // tab give order 18.
    return tab >= 2 && tab <= SortTabCount ? tab - 1 : SortTabCount;
}

int tabOfSortOrder(int order)
{
    // This is the inverse of sortOrderOfTab. Orders 1 to 17 give tabs 2 to 18; order 18 and
    // anything outside give NumberTab. Example: order 3 gives tab 4.
    return order >= 1 && order < SortTabCount ? order + 1 : NumberTab;
}

int tabOfSortChoice(int entry)
{
    // Entries 1 to 5 name tabs 1 to 5, "Alias" the 14th, the company lines
    // and the rest follow in their own sequence.
    static constexpr int tabs[SortTabCount] = {1, 2, 3, 4, 5, 14, 6, 11, 12, 13, 7, 8, 9, 10, 15, 16, 17, 18};
    // Example: entry 6 ("Alias" in SortChoiceList) gives tabs[5] = 14, and entry 8 ("Firma2")
    // gives tab 11. Entries below 1 or above 18 give 0, meaning no tab.
    return entry >= 1 && entry <= SortTabCount ? tabs[entry - 1] : 0;
}

std::string ListTitle(std::string_view orderTitle, std::string_view category)
{
    // Both parts are clipped of trailing blanks only, so the leading blank of the tab table's
    // order titles stays. Example: " Tabelle Adressen [Schlüssel Name]" with "Aus  " gives "
    // Tabelle Adressen [Schlüssel Name]    [Kategorie Aus]".
    return std::string(clipped(orderTitle)) + "    [Kategorie " + std::string(clipped(category)) + "]";
}

bool isCategory(std::string_view value, std::string_view name)
{
    // Only `value` is clipped; `name` is compared as given, so it must carry no trailing blanks.
    // Example: "notfall  " matches EmergencyCategory.
    return runtime::text::upper(clipped(value)) == runtime::text::upper(name);
}

std::string FullName(std::string_view firstName, std::string_view name, std::string_view company)
{
    // First name and name are clipped, but the company is appended as given. Example: "Anna ",
    // "Muster" and "X AG" give "Anna Muster X AG". An empty first name still leaves the leading
    // blank.
    return cut(std::string(clipped(firstName)) + " " + std::string(clipped(name)) + " " + std::string(company),
               DerivedWidth);
}

std::string FullAddress(std::string_view street, std::string_view country, std::string_view postcode,
                        std::string_view town)
{
    // No blank is put between country and postcode, so "DE" and "12345" become "DE12345". The town
    // is appended unclipped, and the whole text is then cut to 50.
    return cut(std::string(clipped(street)) + " " + std::string(clipped(country)) + std::string(clipped(postcode))
                   + " " + std::string(town),
               DerivedWidth);
}

} // namespace addresses
