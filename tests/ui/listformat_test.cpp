/*
 * Checks parseListFormat, which turns a list's declared column format into a ListFormat of columns
 * and column groups. A column is read from a width, an alignment letter with optional indent, flag
 * letters, a header between tildes, an @picture@ and extras such as E(...) default colours or
 * S(...) scroll width. Parsing also gives each column its slots in a row's fields, so colour,
 * icon, tree, style and tip flags push later columns along, and rowFieldCount holds the total.
 * Damaged text throws ListFormatError with the offset where reading stopped; parseColourLiteral
 * and mergeColours cover the colour values E(...) uses.
 */
#include "runtime/ui/listformat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace runtime::ui;

namespace {

// Every list format the program's windows declare, with the headers each must yield.
struct DeclaredFormat {
    const char* text;
    std::vector<std::string> headers;
};

// Formats with and without '|', headings centred by C(0) or set by L after the header, scroll
// widths, colour columns and date pictures; each must give exactly as many columns as headers
// listed, in the same order.
const DeclaredFormat declaredFormats[] = {
    {"120L(1)~Bundesland~@s30@", {"Bundesland"}},
    {"44L(2)|M~Anrede~C(0)@s10@", {"Anrede"}},
    {"80L(2)|M~Titel~C(0)@s20@", {"Titel"}},
    {"80L(2)|M~Kategorie~C(0)@s20@", {"Kategorie"}},
    {"80L(2)|M~Beschreibung~C(0)@s20@", {"Beschreibung"}},
    {"30L(1)|M~ID~@P######P@20L(1)|M~LKZ~@s5@75L(1)|M~Bundesland~@s30@75L(1)|M~Strasse~@s30@23L(1)|M~PLZ~@s5@"
     "120L(1)|M~Ort~@s30@80L(1)|M~Typ~@s20@40L(1)|M~Postfach~@s10@120L(1)|M~Strasse 2~@s30@",
     {"ID", "LKZ", "Bundesland", "Strasse", "PLZ", "Ort", "Typ", "Postfach", "Strasse 2"}},
    {"60L(1)|M~Beschreibung~@s15@100L(1)|M~Nummer~@s25@", {"Beschreibung", "Nummer"}},
    {"83L(1)|M~Beschreibung~@s15@120L(1)|M~Adresse~@s30@", {"Beschreibung", "Adresse"}},
    {"120L(1)|M~Kategorie~@s30@400L(1)|M~WWW Adresse~@s100@", {"Kategorie", "WWW Adresse"}},
    {"100L(2)|M~Bank~@s30@80L(2)|M~BLZ~@s20@80L(2)|M~Konto Nr~@s20@", {"Bank", "BLZ", "Konto Nr"}},
    {"51L(1)|FM~Vorname~@s20@57L(1)|FM~Name~@s30@66L(1)|M*~Abteilung~@s20@E(,,0FFFFFFH,0FF0000H)"
     "59L(1)|M*~Position~@s20@E(,,0FFFFFFH,08000H)61L(1)|M~Telefon~@s20@80L(1)|M~Fax~@s20@160L(1)|M~eMail~@s40@",
     {"Vorname", "Name", "Abteilung", "Position", "Telefon", "Fax", "eMail"}},
    {"70L(1)|M~Beschreibung~@s20@120L(1)|M~Inhalt~@s30@", {"Beschreibung", "Inhalt"}},
    {"70L(1)|M~Beschreibung~@s20@40L(1)|M~Date~@D6B@", {"Beschreibung", "Date"}},
    {"32L(1)|M~Anrede~@s10@39L(1)|M~Titel~@s19@53L(1)|M~Vorname~@s20@75L(1)|M~Name~@s30@"
     "75L(1)|M~Abteilung~@s20@E(,,0FFFFFFH,08000H)75L(1)|M~Position~@s20@E(,,0FFFFFFH,0FF0000H)"
     "80L(1)|M~Telefon~@s20@80L(1)|M~Fax~@s20@160L(1)|M~eMail~@s40@52L(1)|M~Adress Nr~@n-13@",
     {"Anrede", "Titel", "Vorname", "Name", "Abteilung", "Position", "Telefon", "Fax", "eMail", "Adress Nr"}},
    {"60L(1)|M~Beschreibung~@s15@100L(1)|M~Nummer~@s25@56R(1)|M~Adress Nr~L@n-14@",
     {"Beschreibung", "Nummer", "Adress Nr"}},
    {"60L(1)|M~Beschreibung~@s15@120L(1)|M~Adresse~@s30@56R(1)|M~Adress Nr~L@n-14@",
     {"Beschreibung", "Adresse", "Adress Nr"}},
    {"60L(1)|M~Kategorie~@s30@400L(1)|M~URL~S(150)@s100@56R(1)|M~Adress Nr~LS(150)@n-14@",
     {"Kategorie", "URL", "Adress Nr"}},
    {"80L(1)|~Beschreibung~@s20@40L(1)|~Datum~@D6.B@56R(1)|~Adress Nr~L@n-14@", {"Beschreibung", "Datum", "Adress Nr"}},
    {"80L(1)|M~Beschreibung~@s20@120L(1)|M~Inhalt~@s30@56R(1)|M~Adress Nr~L@n-14@", {"Beschreibung", "Inhalt", "Adress Nr"}},
    {"85L(1)|M~Bank~@s30@59L(1)|M~BLZ~@s20@80L(1)|M~Konto Nr~@s20@56R(1)|M~Adress Nr~L@n-14@",
     {"Bank", "BLZ", "Konto Nr", "Adress Nr"}},
    {"20L(1)|M~Land~@s5@80L(1)|M~Bundesland~@s30@80L(1)|M~Strasse~@s30@20L(1)|M~PLZ~@s5@33L(1)|M~Postfach~@s10@"
     "80L(1)|M~Ort~@s30@80L(1)|M~Typ~@s20@56R(1)|M~Adress Nr~L@n-14@",
     {"Land", "Bundesland", "Strasse", "PLZ", "Postfach", "Ort", "Typ", "Adress Nr"}},
    // The sort and category drop lists of the address windows.
    {"80L~Sortierung~@s20@", {"Sortierung"}},
    {"80L~Kategorie~@s20@", {"Kategorie"}},
};

// The address list: four grouped, fixed columns, then seventeen more.
const char* const addressListFormat =
    "[11L|*I@n3@E(,08000H,,)30L(1)|M~Adr. Nr.~L@n-6@45L(1)|M~Fremd ID~L@s20@"
    "80L(1)|M*~Kategorie~L@s20@E(,,0FFFFFFH,08000H)](141)|FM~Identifikation~"
    "40L(2)|M~Anrede~C@s10@45L(2)|M~Titel~C@s20@56L(2)|M~Vorname~C@s30@63L(2)|M~Name~C@s30@"
    "65L(2)|M*~Tel~C@s20@E(,,0FFFFFFH,0FF0000H)80L(2)|M~Firma1~C@s40@80L(2)|M~Firma 2~C@s40@"
    "80L(2)|M~Firma 3~C@s40@80L(2)|M~Firma 4~C@s40@65L(1)|M~Fax~C@s20@65L(1)|M~e Mail~C@s40@"
    "80L(1)|M~Strasse~C@s30@24L(1)|M~PLZ~C@s5@120L(1)|M~Ort~C@s30@60L(1)|M~Alias~C@s20@"
    "60L(1)|M~Suchbegriff 1~C@s20@60L(1)|M~Suchbegriff 2~C@s20@";

} // namespace

TEST(ListFormat, ParsesEveryDeclaredFormat)
{
    for (const auto& declared : declaredFormats) {
        SCOPED_TRACE(declared.text);
        const ListFormat format = parseListFormat(declared.text);
        // ASSERT stops the case before the loop indexes past the parsed columns when the count
        // differs.
        ASSERT_EQ(format.columns.size(), declared.headers.size());
        for (std::size_t i = 0; i < declared.headers.size(); ++i) {
            EXPECT_EQ(format.columns[i].header, declared.headers[i]);
            EXPECT_GT(format.columns[i].width, 0);
            // The stored picture keeps its opening '@' and drops the closing one, as "@n-14" shows
            // below.
            EXPECT_EQ(format.columns[i].picture.front(), '@');
        }
    }
}

TEST(ListFormat, ColumnAttributes)
{
    // Widths 60, 400 and 56 make the totalWidth of 516 checked below.
    const ListFormat format = parseListFormat("60L(1)|M~Kategorie~@s30@400L(1)|M~URL~S(150)@s100@56R(1)|M~Adress Nr~LS(150)@n-14@");
    ASSERT_EQ(format.columns.size(), 3u);
    const ListColumn& number = format.columns[2];
    EXPECT_EQ(number.width, 56);
    EXPECT_EQ(number.alignment, Alignment::Right);
    EXPECT_EQ(number.indent, 1);
    // The L after the header sets the heading apart from the data's R, and S(150) after it gives
    // the scroll width.
    EXPECT_EQ(number.headerAlignment, Alignment::Left); // right data under a left heading
    EXPECT_EQ(number.scrollWidth, 150);
    EXPECT_EQ(number.picture, "@n-14");
    // Here "|M" gives both; the address list's first column has '|' without M and gets the border
    // but no resizing.
    EXPECT_TRUE(number.rightBorder);
    EXPECT_TRUE(number.resizable);
    EXPECT_FALSE(number.fixed);
    EXPECT_EQ(format.columns[1].scrollWidth, 150);
    EXPECT_EQ(format.columns[0].scrollWidth, 0);
    EXPECT_EQ(format.columns[0].headerAlignment, Alignment::Left); // the data's alignment when none is given
    EXPECT_EQ(format.totalWidth(), 516);

    // C(0) after the header centres the heading, while the (2) after the data's L stays the
    // column's indent.
    const ListFormat centred = parseListFormat("44L(2)|M~Anrede~C(0)@s10@");
    EXPECT_EQ(centred.columns[0].headerAlignment, Alignment::Center);
    EXPECT_EQ(centred.columns[0].indent, 2);

    // Without '|' there is no right border, and D(3) reads as decimal alignment with an indent of
    // 3.
    const ListFormat noBorder = parseListFormat("80L(1)~Beschreibung~@s20@40D(3)~Datum~@D6.B@");
    EXPECT_FALSE(noBorder.columns[0].rightBorder);
    EXPECT_EQ(noBorder.columns[1].alignment, Alignment::Decimal);
    EXPECT_EQ(noBorder.columns[1].indent, 3);
    EXPECT_EQ(noBorder.columns[1].picture, "@D6.B");
}

// Columns stay in place when they are fixed themselves or stand in a fixed
// group; only those at the start are kept apart from the scrolling ones.
TEST(ListFormat, FixedColumnsByTheirOwnFlagOrTheirGroups)
{
    struct Case {
        const char* format;
        int fixedColumns;
    };
    // A group is fixed by the F after its closing ](width)|. Only the leading run counts: a fixed
    // column after a loose one, as in the fifth case, adds nothing.
    const Case cases[] = {
        {"51L(1)|FM~Vorname~@s20@57L(1)|FM~Name~@s30@66L(1)|M~Abteilung~@s20@", 2},
        {addressListFormat, 4},
        {"[30L|~A~@s5@30L|~B~@s5@](60)|M~Gruppe~30L|~C~@s5@", 0},
        {"[30L|~A~@s5@30L|~B~@s5@](60)|FM~Gruppe~30L|F~C~@s5@40L|~D~@s5@", 3},
        {"30L|~A~@s5@30L|F~B~@s5@", 0},
        {"30L|F~A~@s5@", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const ListFormat format = parseListFormat(c.format);
        // fixedColumnCount gives the length of that leading run, while isFixed asks about one
        // column by index.
        EXPECT_EQ(format.fixedColumnCount(), c.fixedColumns);
        for (int i = 0; i < c.fixedColumns; ++i)
            EXPECT_TRUE(format.isFixed(i)) << i;
    }
    const ListFormat address = parseListFormat(addressListFormat);
    EXPECT_FALSE(address.columns[0].fixed) << "the flag stands on the group, not on its columns";
    EXPECT_FALSE(address.isFixed(4));
    // Indices outside the 21 columns, on either side, answer false rather than failing.
    EXPECT_FALSE(address.isFixed(-1));
    EXPECT_FALSE(address.isFixed(21));
}

TEST(ListFormat, ColourColumnsTakeFourFieldsAndDefaultColours)
{
    // The contacts list: the colour columns shift every later field by four.
    const ListFormat format = parseListFormat(
        "51L(1)|FM~Vorname~@s20@57L(1)|FM~Name~@s30@66L(1)|M*~Abteilung~@s20@E(,,0FFFFFFH,0FF0000H)"
        "59L(1)|M*~Position~@s20@E(,,0FFFFFFH,08000H)61L(1)|M~Telefon~@s20@");
    ASSERT_EQ(format.columns.size(), 5u);
    EXPECT_TRUE(format.columns[0].fixed);
    EXPECT_TRUE(format.columns[1].fixed);
    EXPECT_FALSE(format.columns[2].fixed);

    // A '*' column with E(...) takes its value field and the next four for colours: Abteilung at 2
    // uses 3 to 6, Position at 7 uses 8 to 11, and Telefon lands on 12, so rows carry 13 fields.
    const std::vector<int> fields = {0, 1, 2, 7, 12};
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(format.columns[i].field, fields[i]) << "column " << i;
    EXPECT_EQ(format.columns[2].colourField, 3);
    EXPECT_EQ(format.columns[3].colourField, 8);
    // -1 marks a column without colour fields.
    EXPECT_EQ(format.columns[4].colourField, -1);
    EXPECT_EQ(format.rowFieldCount, 13);

    // E's four entries fill the default colours in order, empty entries staying NoColour; a column
    // without E keeps a default-constructed ColumnColours.
    EXPECT_EQ(format.columns[2].defaultColours, (ColumnColours{NoColour, NoColour, 0xFFFFFF, 0xFF0000}));
    EXPECT_EQ(format.columns[3].defaultColours, (ColumnColours{NoColour, NoColour, 0xFFFFFF, 0x008000}));
    EXPECT_EQ(format.columns[4].defaultColours, ColumnColours{});
}

TEST(ListFormat, GroupsIconsAndTheAddressListRow)
{
    const ListFormat format = parseListFormat(addressListFormat);
    // The group of four is listed once in groups, its columns point back to it by index 0 and the
    // other seventeen carry -1.
    ASSERT_EQ(format.columns.size(), 21u);
    ASSERT_EQ(format.groups.size(), 1u);
    const ColumnGroup& group = format.groups[0];
    EXPECT_EQ(group.header, "Identifikation");
    EXPECT_EQ(group.width, 141);
    EXPECT_EQ(group.firstColumn, 0);
    EXPECT_EQ(group.columnCount, 4);
    EXPECT_TRUE(group.fixed);
    EXPECT_TRUE(group.resizable);
    EXPECT_TRUE(group.rightBorder);
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(format.columns[i].group, i < 4 ? 0 : -1) << i;
        EXPECT_TRUE(format.columns[i].rightBorder) << i;
        // The group's first column has '|' without M, so it keeps its border but cannot be
        // resized.
        EXPECT_EQ(format.columns[i].resizable, i >= 1) << i;
    }

    // Row: X, its four colours, its icon, ADRESSNR, INTERNID, KATEGORIE, its four colours, ANREDE ...
    const ListColumn& mark = format.columns[0];
    EXPECT_TRUE(mark.icon);
    EXPECT_FALSE(mark.transparentIcon);
    EXPECT_EQ(mark.field, 0);
    EXPECT_EQ(mark.colourField, 1);
    // Mark's value is field 0, its colours take 1 to 4, and its icon follows at 5.
    EXPECT_EQ(mark.iconField, 5);
    // E(,08000H,,) sets only the second slot, which is normalBackground.
    EXPECT_EQ(mark.defaultColours.normalBackground, 0x008000);
    EXPECT_TRUE(mark.header.empty());
    EXPECT_EQ(format.columns[1].field, 6);
    EXPECT_EQ(format.columns[3].field, 8);
    EXPECT_EQ(format.columns[3].colourField, 9);
    // Column 3's colours take 9 to 12, so Anrede starts at 13; Tel at 17 takes 18 to 21 for
    // colours, moving Firma1 to 22, and the last column at 33 makes 34 fields.
    EXPECT_EQ(format.columns[4].field, 13);   // ANREDE
    EXPECT_EQ(format.columns[8].field, 17);   // TEL
    EXPECT_EQ(format.columns[9].field, 22);   // FIRMA after TEL's colours
    EXPECT_EQ(format.columns[20].field, 33);  // SUCHBEGRIFF2
    EXPECT_EQ(format.rowFieldCount, 34);
    // C after the header centres the heading from Anrede on, while Adr. Nr.'s L leaves its heading
    // left.
    EXPECT_EQ(format.columns[4].headerAlignment, Alignment::Center);
    EXPECT_EQ(format.columns[1].headerAlignment, Alignment::Left);
}

TEST(ListFormat, RareFlags)
{
    // Rare flag letters stand between the indent and the header, with a quoted tip, a style number
    // Z(3) and a field number #7#; the third column has neither header nor '|'.
    const ListFormat format = parseListFormat("20L(2)JT(1)YP~A~@s5@Q'Hilfe'_/?Z(3)10R#7#~B~@n3@40C@s4@");
    ASSERT_EQ(format.columns.size(), 3u);
    const ListColumn& first = format.columns[0];
    EXPECT_TRUE(first.icon && first.transparentIcon && first.tree && first.style && first.tipField);
    EXPECT_TRUE(first.underline && first.lastOnLine && first.locator);
    EXPECT_EQ(first.tip, "Hilfe");
    EXPECT_EQ(first.columnStyle, 3);
    // Field, icon, tree level, style, tip: in that order.
    EXPECT_EQ(first.field, 0);
    EXPECT_EQ(first.iconField, 1);
    EXPECT_EQ(first.treeField, 2);
    EXPECT_EQ(first.styleField, 3);
    EXPECT_EQ(first.tipFieldIndex, 4);
    // #7# moves the column to field 7 (index 6); the next column follows it.
    EXPECT_EQ(format.columns[1].field, 6);
    EXPECT_EQ(format.columns[2].field, 7);
    // Column 2 follows at 7, so rows need 8 fields though there are only three columns.
    EXPECT_EQ(format.rowFieldCount, 8);
    EXPECT_EQ(format.columns[2].alignment, Alignment::Center);
    EXPECT_TRUE(format.columns[2].header.empty());
    // One column with a header is enough, even when another has none.
    EXPECT_TRUE(format.hasHeaders());
    EXPECT_FALSE(parseListFormat("20L@s5@").hasHeaders());
}

TEST(ListFormat, Colours)
{
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Literals are decimal, or hex ending in H or h with surrounding spaces ignored; an empty
    // literal gives NoColour rather than 0, and -1 passes through.
    const Case cases[] = {{"", NoColour},        {"-1", -1},      {"0FFFFFFH", 0xFFFFFF}, {"08000H", 0x8000},
                          {"0FF0000H", 0xFF0000}, {"255", 255},    {" 0C0C0C0H ", 0xC0C0C0}, {"0h", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(parseColourLiteral(c.text), c.value) << c.text;
    // Bad hex digits and spaces inside the number throw rather than yield a partial value.
    EXPECT_THROW(parseColourLiteral("0XYZH"), std::invalid_argument);
    EXPECT_THROW(parseColourLiteral("12 34"), std::invalid_argument);

    const ColumnColours row{NoColour, 0xC0C0C0, NoColour, NoColour};
    const ColumnColours column{0x000080, 0x008000, 0xFFFFFF, NoColour};
    // Each entry the row sets wins over the column's; where the row has NoColour the column's
    // entry is taken.
    EXPECT_EQ(mergeColours(row, column), (ColumnColours{0x000080, 0xC0C0C0, 0xFFFFFF, NoColour}));
}

TEST(ListFormat, RejectsDamagedFormats)
{
    struct Case {
        const char* text;
        std::size_t offset;
    };
    // offset is the zero-based index where reading failed: in "40~A~@s5@" the alignment letter is
    // due at 2 and '~' stands there, and in "40L(1)~A~@s5@~B~" the second header opens at 13.
    const Case cases[] = {
        {"L(1)~A~", 0},             // no width
        {"40~A~@s5@", 2},           // no alignment
        {"40L(~A~", 4},             // indent without number
        {"40L(1)~A", 7},            // header not closed
        {"40L(1)~A~@s5", 10},       // picture not closed
        {"40L(1)~A~@s5@~B~", 13},   // two headers
        {"40L(1)X~A~", 6},          // unknown flag
        {"40L(1)E(1,2,3,4,5)", 7},  // five colours
        {"40L(1)E(,zz,,)", 7},      // bad colour
        {"[40L(1)@s5@", 11},        // group not closed
        {"40L]", 3},                // group not opened
        {"[]", 1},                  // empty group
        {"[[40L]]", 1},             // nested group
        {"40L#0#", 5},              // field numbers from 1
        {"40LS", 4},                // scroll without width
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseListFormat(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ListFormatError& error) {
            // A format that parses is reported by ADD_FAILURE; an exception of any other type
            // escapes this catch and fails the test.
            EXPECT_EQ(error.offset(), c.offset) << error.what();
        }
    }
}
