#pragma once
// The column format of a list box, parsed from its format text.
//
// A format is a run of columns, each written as
//
//   width alignment[(indent)] flags [~header~[alignment[(indent)]]] flags [@picture@] flags
//
// alignment: L left, R right, C centre, D decimal (indent counted from the right).
// flags:     |  right border            M  resizable by the user
//            F  fixed (stays in place when the list scrolls sideways; on a group, all its columns)
//            *  colour column: the row holds four LONG colours after the field
//               (normal text, normal background, selected text, selected background;
//               -1 takes the column's colours)
//            E(fg,bg,selfg,selbg)  the column's own colours; an empty place or -1 is "none"
//            I  icon from the list's icon list (a SHORT index after the field), J the same
//               drawn transparent
//            T  tree level (a LONG after the field)   Y  style number (a LONG after the field)
//            P  tooltip text (a text after the field) Q'text'  fixed tooltip of the column
//            S(width)  the column scrolls inside a window of this width
//            Z(n) column style   _ underline   / last column on its line   ? locator column
//            #n#  the column shows field n of the row (1-based); later columns follow it
// Columns can be grouped under a common heading: [columns](width) flags ~header~alignment.
//
// Row layout: a column reads its field and, in this order, the extra fields its flags ask
// for (colours, icon, tree level, style, tip); the next column reads the field after them.
// Colours are Windows colour values 0x00BBGGRR; hexadecimal literals end in H ("0FF0000H").

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace runtime::ui {

enum class Alignment { Left, Right, Center, Decimal };

// -1 means "no colour of its own".
constexpr std::int32_t NoColour = -1;

struct ColumnColours {
    std::int32_t normalText = NoColour;
    std::int32_t normalBackground = NoColour;
    std::int32_t selectedText = NoColour;
    std::int32_t selectedBackground = NoColour;

    bool operator==(const ColumnColours&) const = default;
};

// The colour that applies: the row's own unless it is -1, then the column's.
ColumnColours mergeColours(const ColumnColours& row, const ColumnColours& column);

struct ListColumn {
    int width = 0; // dialog units
    Alignment alignment = Alignment::Left;
    int indent = 0;
    std::string header;
    Alignment headerAlignment = Alignment::Left;
    int headerIndent = 0;
    std::string picture; // "@s20", empty: the value as it stands

    bool rightBorder = false;
    bool resizable = false;
    bool fixed = false;
    bool underline = false;
    bool lastOnLine = false;
    bool locator = false;
    bool colours = false;         // *: four colours per row after the field
    bool icon = false;            // I or J
    bool transparentIcon = false; // J
    bool tree = false;
    bool style = false;
    bool tipField = false;
    int scrollWidth = 0; // S(n); 0 none
    int columnStyle = -1; // Z(n)
    std::string tip;      // Q'text'
    ColumnColours defaultColours; // E(...)

    int group = -1; // index into ListFormat::groups
    // 0-based index of the row field this column shows, and of its extra fields
    // (-1 when the column has none of that kind).
    int field = 0;
    int colourField = -1; // the first of four
    int iconField = -1;
    int treeField = -1;
    int styleField = -1;
    int tipFieldIndex = -1;
};

struct ColumnGroup {
    std::string header;
    Alignment headerAlignment = Alignment::Left;
    int headerIndent = 0;
    int width = 0; // 0: the sum of its columns
    bool rightBorder = false;
    bool resizable = false;
    bool fixed = false;
    int firstColumn = 0;
    int columnCount = 0;
};

struct ListFormat {
    std::vector<ListColumn> columns;
    std::vector<ColumnGroup> groups;
    // How many row fields the format reads (the highest field used + 1).
    int rowFieldCount = 0;
    // Sum of the column widths in dialog units.
    int totalWidth() const;
    bool hasHeaders() const;
    // Whether a column stays in place when the list scrolls sideways: fixed
    // itself or standing in a fixed group.
    bool isFixed(int column) const;
    // How many columns at the start stay in place (fixed columns stand first;
    // one further on is not kept apart from those it scrolls with).
    int fixedColumnCount() const;
};

class ListFormatError : public std::runtime_error {
public:
    ListFormatError(const std::string& message, std::size_t offset);
    std::size_t offset() const { return offset_; }

private:
    std::size_t offset_;
};

// Parses a format text; throws ListFormatError naming the offset of the fault.
ListFormat parseListFormat(std::string_view text);

// Reads a colour literal of a format: decimal, or hexadecimal ending in H.
// Empty text is NoColour.
std::int32_t parseColourLiteral(std::string_view text);

} // namespace runtime::ui
