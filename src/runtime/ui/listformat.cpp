/*
 * Parses a list's column format text into a ListFormat and answers questions about the result. The
 * Parser reads the text once, left to right: a digit starts a column (width, alignment, then
 * header, picture and flags up to the next digit or bracket), "[" and "]" open and close one level
 * of group that its columns point back to, and spaces between items are skipped. While reading,
 * each column is given its place among the row's fields, followed by extra fields for its colours,
 * icon, tree, style and tip, and rowFieldCount ends as the highest field used. Any error throws
 * ListFormatError with the offset where reading stopped.
 */
#include "runtime/ui/listformat.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace runtime::ui {

// Slot by slot, the row's own colour wins unless it is NoColour, in which case the column's
// default is used.
ColumnColours mergeColours(const ColumnColours& row, const ColumnColours& column)
{
    auto pick = [](std::int32_t own, std::int32_t fallback) { return own == NoColour ? fallback : own; };
    return {pick(row.normalText, column.normalText), pick(row.normalBackground, column.normalBackground),
            pick(row.selectedText, column.selectedText), pick(row.selectedBackground, column.selectedBackground)};
}

// Adds only the columns' declared widths; group widths are not counted.
int ListFormat::totalWidth() const
{
    int sum = 0;
    for (const auto& column : columns)
        sum += column.width;
    return sum;
}

bool ListFormat::hasHeaders() const
{
    for (const auto& column : columns)
        if (!column.header.empty())
            return true;
    for (const auto& group : groups)
        if (!group.header.empty())
            return true;
    return false;
}

// An index out of range counts as not fixed, which is what ends fixedColumnCount's loop. A column
// is fixed by its own F or by the F of its group.
bool ListFormat::isFixed(int column) const
{
    if (column < 0 || column >= int(columns.size()))
        return false;
    const ListColumn& c = columns[std::size_t(column)];
    return c.fixed || (c.group >= 0 && c.group < int(groups.size()) && groups[std::size_t(c.group)].fixed);
}

// Counts only the leading run: for columns fixed, fixed, free, fixed the result is 2.
int ListFormat::fixedColumnCount() const
{
    int count = 0;
    while (isFixed(count))
        ++count;
    return count;
}

// The offset is both appended to the message and kept on its own for callers that need the number.
ListFormatError::ListFormatError(const std::string& message, std::size_t offset)
    : std::runtime_error(message + " at offset " + std::to_string(offset)), offset_(offset)
{
}

// Trims spaces, takes an optional leading minus and a trailing "H" or "h" for hex. Examples:
// "0FFH" gives 255, "-1" gives -1, blanks give NoColour. The digits are read as an unsigned 32-bit
// value and then cast, so "0FFFFFFFFH" wraps to -1.
std::int32_t parseColourLiteral(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty())
        return NoColour;
    bool negative = false;
    if (text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && (text.back() == 'H' || text.back() == 'h')) {
        base = 16;
        text.remove_suffix(1);
    }
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The empty test rejects "-" or "H" alone; from_chars rejects a second sign and stray letters,
    // such as "--1" or "12X".
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("not a colour: " + std::string(text));
    const auto result = static_cast<std::int32_t>(value);
    return negative ? -result : result;
}

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // The character under pos_ picks the step; every step moves pos_ forward or throws, so the
    // loop always ends.
    ListFormat run()
    {
        while (!atEnd()) {
            const char c = peek();
            if (c == '[') {
                openGroup();
            } else if (c == ']') {
                closeGroup();
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                column();
            } else if (c == ' ') {
                ++pos_;
            } else {
                fail(std::string("unexpected '") + c + "'");
            }
        }
        if (openGroup_ >= 0)
            fail("group not closed");
        // nextField_ is the highest field end any column reached, so columns placed by "#n#" count
        // too.
        format_.rowFieldCount = nextField_;
        return std::move(format_);
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    [[noreturn]] void fail(const std::string& message) const { throw ListFormatError(message, pos_); }

    // A leading minus is accepted here; callers that need a positive value check it themselves. A
    // lone "-" or no digit fails, as does a value outside int.
    int number()
    {
        const std::size_t start = pos_;
        if (peek() == '-')
            ++pos_;
        while (std::isdigit(static_cast<unsigned char>(peek())))
            ++pos_;
        if (pos_ == start || (pos_ == start + 1 && text_[start] == '-'))
            fail("number expected");
        int value = 0;
        auto [end, error] = std::from_chars(text_.data() + start, text_.data() + pos_, value);
        if (error != std::errc())
            fail("number out of range");
        return value;
    }

    // "(n)" when present.
    std::optional<int> parenthesised()
    {
        if (peek() != '(')
            return std::nullopt;
        ++pos_;
        const int value = number();
        expect(')');
        return value;
    }

    void expect(char c)
    {
        if (peek() != c)
            fail(std::string("'") + c + "' expected");
        ++pos_;
    }

    // Text up to the closing character, which is consumed.
    std::string until(char close)
    {
        const std::size_t end = text_.find(close, pos_);
        if (end == std::string_view::npos)
            fail(std::string("'") + close + "' missing");
        std::string result(text_.substr(pos_, end - pos_));
        pos_ = end + 1;
        return result;
    }

    static std::optional<Alignment> alignmentOf(char c)
    {
        switch (c) {
        case 'L': return Alignment::Left;
        case 'R': return Alignment::Right;
        case 'C': return Alignment::Center;
        case 'D': return Alignment::Decimal;
        default: return std::nullopt;
        }
    }

    // An alignment letter and its optional indent; false when none is here.
    bool alignment(Alignment& alignment, int& indent)
    {
        const auto parsed = alignmentOf(peek());
        if (!parsed)
            return false;
        ++pos_;
        alignment = *parsed;
        indent = parenthesised().value_or(0);
        return true;
    }

    // ~header~ followed by an optional alignment of its own.
    bool header(std::string& header, Alignment& headerAlignment, int& headerIndent, Alignment fallback)
    {
        if (peek() != '~')
            return false;
        ++pos_;
        header = until('~');
        headerAlignment = fallback;
        headerIndent = 0;
        alignment(headerAlignment, headerIndent);
        return true;
    }

    // Up to four comma-separated colours, in the order normal text, normal background, selected
    // text, selected background. An empty part gives NoColour: "(,0FFH)" sets only the background.
    // Errors report the offset of "(".
    ColumnColours colourList()
    {
        const std::size_t start = pos_;
        expect('(');
        const std::string inside = until(')');
        ColumnColours colours;
        std::int32_t* slots[] = {&colours.normalText, &colours.normalBackground, &colours.selectedText,
                                 &colours.selectedBackground};
        std::size_t from = 0;
        for (int index = 0;; ++index) {
            const std::size_t comma = inside.find(',', from);
            const std::string part = inside.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            // Checked before parsing the part, so a fifth part is refused even when it is empty.
            if (index >= 4)
                throw ListFormatError("more than four colours", start);
            try {
                *slots[index] = parseColourLiteral(part);
            } catch (const std::invalid_argument&) {
                throw ListFormatError("bad colour '" + part + "'", start);
            }
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
        return colours;
    }

    // Flags shared by columns and groups; returns false when the character is none of them.
    template <class Target>
    bool commonFlag(Target& target)
    {
        switch (peek()) {
        case '|': target.rightBorder = true; break;
        case 'M': target.resizable = true; break;
        case 'F': target.fixed = true; break;
        default: return false;
        }
        ++pos_;
        return true;
    }

    bool columnFlag(ListColumn& column)
    {
        if (commonFlag(column))
            return true;
        switch (peek()) {
        case '*': ++pos_; column.colours = true; return true;
        case 'I': ++pos_; column.icon = true; return true;
        case 'J': ++pos_; column.icon = column.transparentIcon = true; return true;
        case 'T':
            ++pos_;
            column.tree = true;
            // Tree options are skipped unread: they change how the tree is drawn, not where fields
            // lie.
            if (peek() == '(') // tree options do not change the row layout
                until(')');
            return true;
        case 'Y': ++pos_; column.style = true; return true;
        case 'P': ++pos_; column.tipField = true; return true;
        case '_': ++pos_; column.underline = true; return true;
        case '/': ++pos_; column.lastOnLine = true; return true;
        case '?': ++pos_; column.locator = true; return true;
        case 'S': {
            ++pos_;
            const auto width = parenthesised();
            if (!width || *width < 0)
                fail("S needs a width");
            column.scrollWidth = *width;
            return true;
        }
        case 'Z': {
            ++pos_;
            const auto style = parenthesised();
            if (!style)
                fail("Z needs a style number");
            column.columnStyle = *style;
            return true;
        }
        case 'E': ++pos_; column.defaultColours = colourList(); return true;
        case 'Q': {
            ++pos_;
            expect('\'');
            column.tip = until('\'');
            return true;
        }
        // Field numbers in the text start at 1 and are stored from 0: "#3#" places the column at
        // field 2. The value is used only when the column is finished.
        case '#': {
            ++pos_;
            const int field = number();
            if (field < 1)
                fail("field numbers start at 1");
            expect('#');
            explicitField_ = field - 1;
            return true;
        }
        default: return false;
        }
    }

    // A column ends at the next digit or bracket, since those start the next column or group.
    void column()
    {
        ListColumn column;
        column.width = number();
        if (!alignment(column.alignment, column.indent))
            fail("alignment L, R, C or D expected");
        bool haveHeader = false;
        bool havePicture = false;
        while (!atEnd()) {
            const char c = peek();
            if (std::isdigit(static_cast<unsigned char>(c)) || c == '[' || c == ']')
                break;
            if (c == '~') {
                // A header must come before the picture; a header after a picture is refused like
                // a second header.
                if (haveHeader || havePicture)
                    fail("second header");
                header(column.header, column.headerAlignment, column.headerIndent, column.alignment);
                haveHeader = true;
            } else if (c == '@') {
                if (havePicture)
                    fail("second picture");
                ++pos_;
                column.picture = "@" + until('@');
                // The picture keeps its opening "@" but not its closing one, so "@@" gives just
                // "@" and is refused.
                if (column.picture.size() < 2)
                    fail("empty picture");
                havePicture = true;
            } else if (!columnFlag(column)) {
                fail(std::string("unknown flag '") + c + "'");
            }
        }
        if (!haveHeader)
            column.headerAlignment = column.alignment;

        // A "#n#" column sits at field n-1, and the following columns continue after its extra
        // fields; otherwise the column takes the next free field.
        if (explicitField_) {
            nextField_ = std::max(nextField_, *explicitField_);
            column.field = *explicitField_;
            explicitField_.reset();
        } else {
            column.field = cursor_;
        }
        int next = column.field + 1;
        // Returns -1 for a part the column lacks. Otherwise it returns the next field and reserves
        // `count` fields. The fixed order is colours, icon, tree, style, tip. Example: at field 0
        // with "*" and "I", colourField is 1 (fields 1 to 4), iconField is 5 and the next column
        // starts at 6.
        auto take = [&next](bool wanted, int count) {
            if (!wanted)
                return -1;
            const int at = next;
            next += count;
            return at;
        };
        column.colourField = take(column.colours, 4);
        column.iconField = take(column.icon, 1);
        column.treeField = take(column.tree, 1);
        column.styleField = take(column.style, 1);
        column.tipFieldIndex = take(column.tipField, 1);
        cursor_ = next;
        nextField_ = std::max(nextField_, next);

        // Columns outside any group get -1.
        column.group = openGroup_;
        format_.columns.push_back(std::move(column));
    }

    // Only one group can be open at a time. firstColumn is the index the next column will take.
    void openGroup()
    {
        if (openGroup_ >= 0)
            fail("groups do not nest");
        ++pos_;
        ColumnGroup group;
        group.firstColumn = int(format_.columns.size());
        format_.groups.push_back(group);
        openGroup_ = int(format_.groups.size()) - 1;
    }

    void closeGroup()
    {
        if (openGroup_ < 0)
            fail("']' without '['");
        ColumnGroup& group = format_.groups[openGroup_];
        // A group spans the columns read since its "[", so "[]" is refused as empty.
        group.columnCount = int(format_.columns.size()) - group.firstColumn;
        if (group.columnCount == 0)
            fail("empty group");
        ++pos_;
        // After "]" come an optional "(width)", then a header and common flags in any order; any
        // other character ends the group.
        if (auto width = parenthesised())
            group.width = *width;
        while (!atEnd()) {
            const char c = peek();
            if (c == '~') {
                if (!group.header.empty())
                    fail("second group header");
                header(group.header, group.headerAlignment, group.headerIndent, Alignment::Left);
            } else if (!commonFlag(group)) {
                break;
            }
        }
        openGroup_ = -1;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    ListFormat format_;
    // Index of the open group, or -1 when none is open.
    int openGroup_ = -1;
    // The field the next column without "#n#" takes.
    int cursor_ = 0;
    // The highest field end so far; it becomes rowFieldCount.
    int nextField_ = 0;
    // Set by "#n#" and cleared once its column is finished.
    std::optional<int> explicitField_;
};

} // namespace

ListFormat parseListFormat(std::string_view text)
{
    // Each call uses a fresh Parser, so no state carries over between texts.
    return Parser(text).run();
}

} // namespace runtime::ui
