// The address list's tables and texts, apart from any window.
#include "addresses/addresslistrules.h"

#include <gtest/gtest.h>

#include <set>

#include "core/tables.h"

namespace {

using namespace addresses;

// Walks all eighteen tabs. For each, it checks the tab's declaration against the expected row. It
// then checks that the declared key exists on core::Adressen with exactly one field, and that this
// field is the tab's own field.
TEST(AddressListRules, EveryTabEntryEditsTheFirstFieldOfItsOrdersKey)
{
    // The rows are in tab order, 1 to 18. key is the name that findKey looks up, and titlePart is
    // the title ListTitle later builds on.
    const struct {
        int tab;
        const char* key;
        const char* titlePart;
        const char* sortChoice;
    } expected[] = {
        {1, "KEYADRESSNR", " Tabelle Adressen [Schlüssel AdressNr.]", "Adress-Nr"},
        {2, "KEYFREMDID", " Tabelle Adressen [Schlüssel Fremd-ID]", "Fremd-ID"},
        {3, "KEYKATEGORIE", " Tabelle Adressen [Schlüssel Kategorie]", "Kategorie"},
        {4, "KEYNAME", " Tabelle Adressen [Schlüssel Name]", "Name"},
        {5, "KEYVORNAME", " Tabelle Adressen [Schlüssel Vorname]", "Vorname"},
        {6, "KEYFIRMA", " Tabelle Adressen [Schlüssel Firma]", "Firma1"},
        {7, "KEYPLZ", " Tabelle Adressen [Schlüssel PLZ]", "PLZ"},
        {8, "KEYORT", " Tabelle Adressen [Schlüssel Ort]", "Ort"},
        {9, "KEYTEL", " Tabelle Adressen [Schlüssel Tel]", "Tel"},
        {10, "KEYFAX", " Tabelle Adressen [Schlüssel Fax]", "Fax"},
        {11, "KEYFIRMA2", " Tabelle Adressen [Schlüssel Firma-2]", "Firma2"},
        {12, "KEYFIRMA3", " Tabelle Adressen [Schlüssel Firma-3]", "Firma3"},
        {13, "KEYFIRMA4", " Tabelle Adressen [Schlüssel Firma-4]", "Firma4"},
        {14, "KEYALIAS", " Tabelle Adressen [Schlüssel Alias]", "Alias"},
        {15, "KEYEMAIL", " Tabelle Adressen [Schlüssel eMail]", "eMail"},
        {16, "KEYSUCH1", " Tabelle Adressen [Schlüssel Such-1]", "Such1"},
        {17, "KEYSUCH2", " Tabelle Adressen [Schlüssel Such-2]", "Such2"},
        {18, "KEYSUCH3", " Tabelle Adressen [Schlüssel Such-3]", "Such3"},
    };
    core::Adressen adr;
    std::set<int> orders;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.tab);
        const SortTabDecl& tab = sortTab(e.tab);
        EXPECT_EQ(tab.key, e.key);
        EXPECT_EQ(tab.orderTitle, e.titlePart);
        EXPECT_EQ(tab.sortChoice, e.sortChoice);
        const runtime::storage::Key* key = adr.findKey(tab.key);
        // ASSERT returns from the whole test body, so a missing key stops all further rows before
        // key is dereferenced.
        ASSERT_NE(key, nullptr);
        ASSERT_EQ(key->fields().size(), 1u);
        EXPECT_EQ(key->fields().front(), adr.findField(tab.field));
        // Only the number order has no text locator; every order has a tab of its own.
        EXPECT_EQ(tab.incremental, e.tab != NumberTab);
        EXPECT_EQ(tabOfSortOrder(sortOrderOfTab(e.tab)), e.tab);
        orders.insert(sortOrderOfTab(e.tab));
    }
    EXPECT_EQ(orders.size(), std::size_t(SortTabCount));
    // Order numbers are not tab numbers: tab 1 maps to order 18 and tab 2 to order 1.
    EXPECT_EQ(sortOrderOfTab(1), 18);
    EXPECT_EQ(sortOrderOfTab(2), 1);
    EXPECT_EQ(sortOrderOfTab(0), 18) << "any other state gives the number order";
    // Thumbs: the number order and four text orders.
    std::vector<int> thumbs;
    // Tabs are numbered from 1, so the loop runs 1 to SortTabCount inclusive.
    for (int tab = 1; tab <= SortTabCount; ++tab)
        if (sortTab(tab).thumbTable)
            thumbs.push_back(tab);
    EXPECT_EQ(thumbs, (std::vector<int>{1, 3, 4, 5, 6}));
}

// SortChoiceList is one bar-separated string. Its nth piece, counted from 1, must be the
// sortChoice of the tab that tabOfSortChoice(n) returns.
TEST(AddressListRules, EachSortChoiceSelectsTheTabOfTheSameName)
{
    std::vector<std::string> choices;
    std::string_view rest = SortChoiceList;
    while (!rest.empty()) {
        const auto bar = rest.find('|');
        choices.emplace_back(rest.substr(0, bar));
        // With no bar left, find gives npos, substr takes the whole rest, and the empty view ends
        // the loop. For example, "A|B" yields "A", then "B".
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
    ASSERT_EQ(choices.size(), std::size_t(SortTabCount));
    std::set<int> tabs;
    for (int entry = 1; entry <= SortTabCount; ++entry) {
        const int tab = tabOfSortChoice(entry);
        EXPECT_EQ(sortTab(tab).sortChoice, choices[std::size_t(entry - 1)]) << entry;
        tabs.insert(tab);
    }
    EXPECT_EQ(tabs.size(), std::size_t(SortTabCount));
    // The choice order differs from the tab order: the sixth choice is tab 14.
    EXPECT_EQ(tabOfSortChoice(6), 14) << "Alias";
    // Entries outside 1 to 18 select no tab and give 0.
    EXPECT_EQ(tabOfSortChoice(0), 0);
    EXPECT_EQ(tabOfSortChoice(19), 0);
}

TEST(AddressListRules, TheTitleNamesTheOrderAndTheCategory)
{
    // ListTitle appends four blanks and the category in brackets to the order title. Trailing
    // blanks of the category are dropped, and an empty category still leaves "[Kategorie ]".
    EXPECT_EQ(ListTitle(sortTab(NameTab).orderTitle, "Aus"), " Tabelle Adressen [Schlüssel Name]    [Kategorie Aus]");
    EXPECT_EQ(ListTitle(sortTab(14).orderTitle, "Notfall   "),
              " Tabelle Adressen [Schlüssel Alias]    [Kategorie Notfall]");
    EXPECT_EQ(ListTitle(sortTab(8).orderTitle, ""), " Tabelle Adressen [Schlüssel Ort]    [Kategorie ]");
    // isCategory ignores letter case and trailing blanks, but a leading blank makes the match
    // fail.
    EXPECT_TRUE(isCategory("aus  ", NoCategory));
    EXPECT_TRUE(isCategory("NOTFALL", EmergencyCategory));
    EXPECT_FALSE(isCategory("Notfälle", EmergencyCategory));
    EXPECT_FALSE(isCategory(" Aus", NoCategory));
}

TEST(AddressListRules, DerivedColumns)
{
    const struct {
        const char* what;
        std::string result;
        std::string expected;
    } cases[] = {
        {"full name", FullName("Anna  ", "Abel ", "Abel & Söhne"), "Anna Abel Abel & Söhne"},
        {"full name without first name begins with a blank", FullName("", "Meier", ""), " Meier "},
        {"full address: country code right before the postcode",
         FullAddress("Hafenstr. 3", "D", "24103", "Kiel"), "Hafenstr. 3 D24103 Kiel"},
        {"full address without country", FullAddress("Hafenstr. 3", "", "24103", "Kiel"), "Hafenstr. 3 24103 Kiel"},
        {"cut to fifty characters", FullName(std::string(30, 'V'), std::string(30, 'N'), "Firma"),
         std::string(30, 'V') + " " + std::string(19, 'N')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    // Fifty characters, not bytes: a cut never splits an umlaut.
    std::string longFirst;
    // Thirty umlauts plus one blank plus 19 N is again fifty characters, though more bytes.
    for (int i = 0; i < 30; ++i)
        longFirst += "ä";
    const std::string cut = FullName(longFirst, std::string(30, 'N'), "");
    EXPECT_EQ(cut, longFirst + " " + std::string(19, 'N'));
}

} // namespace
