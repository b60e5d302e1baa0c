/*
 * Shows a list box as a QTableView over a ListModel, which reads rows from a ListSource as laid
 * out by a parsed ListFormat. ListDelegate draws each cell's text in a text room of its own: it
 * shrinks the font to fit and cuts what still overflows, and the whole value then comes back as
 * the tooltip. ListHeaderView draws the column headings and, when the format has groups, a group
 * heading over the upper half. ListControl turns presses, keys, wheel turns and thumb actions into
 * queued events and keeps the selection as a 1-based row number. For fixed columns it lays a
 * second view over the left edge; that view shares the model, the selection and the delegate.
 */
#include "runtime/ui/controls/listbox.h"

#include <QApplication>
#include <QHelpEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QToolTip>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "runtime/text/pictures.h"
#include "runtime/ui/controls/kinds.h"
#include "runtime/ui/controls/standardcontrol.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/icons.h"
#include "runtime/ui/keycodes.h"

namespace runtime::ui {

// Decimal columns are drawn right-aligned. Every case centres the text vertically, and the
// fallback after the switch gives left alignment for a value outside the enum.
Qt::Alignment qtAlignment(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case Alignment::Right:
    case Alignment::Decimal: return Qt::AlignRight | Qt::AlignVCenter;
    case Alignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

namespace {

// A colour is read as a number and truncated to 32 bits; colourFromWindows interprets it later.
std::int32_t colourField(const ListSource& source, int row, int field)
{
    return std::int32_t(runtime::valueToNumber(source.field(row, field)));
}

// Only the second character counts: "@n5" or "@N5" is a number picture, while a picture of one
// character, or an empty one, never is.
bool isNumberPicture(const std::string& picture)
{
    return picture.size() > 1 && (picture[1] == 'n' || picture[1] == 'N');
}

} // namespace

// A full reset, so views drop every index they hold. The row count is cached in rows_ and changes
// only through refresh or another setSource. A null source gives zero rows.
void ListModel::setSource(ListSource* source)
{
    beginResetModel();
    source_ = source;
    rows_ = source_ ? source_->rowCount() : 0;
    endResetModel();
}

// The column count comes from the format, so a new format needs a full reset, not a change notice.
void ListModel::setFormat(ListFormat format)
{
    beginResetModel();
    format_ = std::move(format);
    endResetModel();
}

// Icons are keyed by number, and any row may carry that number in its icon field. So every cell is
// reported, for the decoration role only; nothing is reported while there are no rows.
void ListModel::setIcon(int index, std::string name)
{
    icons_[index] = std::move(name);
    if (rows_ > 0)
        emit dataChanged(this->index(0, 0), this->index(rows_ - 1, columnCount() - 1), {Qt::DecorationRole});
}

// An unknown number gives an empty name, which data treats as having no icon.
std::string ListModel::icon(int index) const
{
    auto it = icons_.find(index);
    return it == icons_.end() ? std::string() : it->second;
}

// Brings the cached row count up to the source and then repaints every cell, since the values may
// have changed even when the count did not.
void ListModel::refresh()
{
    const int rows = source_ ? source_->rowCount() : 0;
    if (rows != rows_) {
        // Keep the view's selection where it can: grow or shrink at the end.
        if (rows > rows_) {
            // For example, with 3 rows cached and 5 in the source, rows 3 and 4 (0-based) are
            // inserted, and a selection on row 1 keeps its place.
            beginInsertRows({}, rows_, rows - 1);
            rows_ = rows;
            endInsertRows();
        } else {
            // For example, with 5 rows cached and 3 in the source, rows 3 and 4 are removed, so
            // the selection survives on any row below 3.
            beginRemoveRows({}, rows, rows_ - 1);
            rows_ = rows;
            endRemoveRows();
        }
    }
    if (rows_ > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

// A flat table: a valid parent has no children, and the top level has the cached row count.
int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

// Without a format there are no columns, and then refresh and setIcon report nothing.
int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(format_.columns.size());
}

bool ListModel::rowReadable(int row) const
{
    // The source may have fewer rows than last shown while it is being filled
    // again (a message box asked meanwhile lets the list paint): rows it no
    // longer has are shown blank, never read.
    return source_ && row >= 0 && row < rows_ && row < source_->rowCount();
}

// Returns the cell's text as shown: the field is run through the column's picture, or through
// plain text conversion when the picture is empty. Unreadable rows and out-of-range columns give
// an empty string.
QString ListModel::cellText(int row, int column) const
{
    if (!rowReadable(row) || column < 0 || column >= columnCount())
        return {};
    const ListColumn& c = format_.columns[column];
    const runtime::Value value = source_->field(row, c.field);
    const std::string text = c.picture.empty() ? runtime::valueToText(value) : runtime::text::format(value, c.picture);
    // A number's picture pads it to its width, which the column's alignment
    // replaces; the blanks a text starts with are its own (an indented line).
    const bool textPicture = c.picture.empty() || c.picture.starts_with("@s") || c.picture.starts_with("@S");
    // Numbers, and texts under a non-text picture, lose blanks at both ends. Texts with no picture
    // or an @s picture lose only their trailing blanks, so "  Item  " shows as "  Item".
    if (!runtime::valueIsText(value) || !textPicture)
        return QString::fromStdString(text).trimmed();
    // A text of nothing but blanks gives npos here and shows as empty.
    const auto end = text.find_last_not_of(' ');
    return QString::fromStdString(end == std::string::npos ? std::string() : text.substr(0, end + 1));
}

// Colour fields come in a run of four starting at colourField: normal text, normal background,
// selected text, selected background. For an unreadable row, or a column without colours, own
// keeps its defaults and is merged with the column's default colours.
ColumnColours ListModel::cellColours(int row, int column) const
{
    const ListColumn& c = format_.columns[column];
    ColumnColours own;
    if (c.colours && rowReadable(row)) {
        own.normalText = colourField(*source_, row, c.colourField);
        own.normalBackground = colourField(*source_, row, c.colourField + 1);
        own.selectedText = colourField(*source_, row, c.colourField + 2);
        own.selectedBackground = colourField(*source_, row, c.colourField + 3);
    }
    return mergeColours(own, c.defaultColours);
}

// Rows the source no longer holds, and columns past the format, answer no data for any role.
QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !rowReadable(index.row()) || index.column() >= columnCount())
        return {};
    const ListColumn& column = format_.columns[index.column()];
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: {
        // An icon column with a number picture shows the icon in place of the number.
        if (column.icon && isNumberPicture(column.picture))
            return {};
        return cellText(row, index.column());
    }
    case Qt::DecorationRole: {
        if (!column.icon)
            return {};
        // An icon number of zero or less, or a number with no registered name, shows no icon.
        const int number = int(runtime::valueToNumber(source_->field(row, column.iconField)));
        const std::string name = icon(number);
        return number > 0 && !name.empty() ? QVariant(iconFor(name)) : QVariant();
    }
    // The delegate reads this back as an int, both for placing the text room and for drawing the
    // text.
    case Qt::TextAlignmentRole: return QVariant::fromValue(qtAlignment(column.alignment));
    case Qt::ForegroundRole:
        // An empty optional leaves the palette's own colour in place.
        if (auto colour = colourFromWindows(cellColours(row, index.column()).normalText))
            return *colour;
        return {};
    case Qt::BackgroundRole:
        if (auto colour = colourFromWindows(cellColours(row, index.column()).normalBackground))
            return *colour;
        return {};
    // Read by ListDelegate::initStyleOption, and only for cells of a selected row.
    case SelectedForegroundRole:
        if (auto colour = colourFromWindows(cellColours(row, index.column()).selectedText))
            return *colour;
        return {};
    case SelectedBackgroundRole:
        if (auto colour = colourFromWindows(cellColours(row, index.column()).selectedBackground))
            return *colour;
        return {};
    // Dialog units, turned into pixels by the delegate's indentPixels_ converter.
    case IndentRole: return column.indent;
    case RightBorderRole: return column.rightBorder;
    case Qt::ToolTipRole:
        // A tip taken from a field wins over the column's fixed tip; with neither, the delegate's
        // default handling gets no text.
        if (column.tipField)
            return QString::fromStdString(runtime::valueToText(source_->field(row, column.tipFieldIndex))).trimmed();
        if (!column.tip.empty())
            return QString::fromStdString(column.tip);
        return {};
    default: return {};
    }
}

// Only horizontal sections inside the format get a heading; group headings are not answered here,
// because ListHeaderView builds them itself.
QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const ListColumn& column = format_.columns[section];
    if (role == Qt::DisplayRole)
        return QString::fromStdString(column.header);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(qtAlignment(column.headerAlignment));
    return {};
}

// When a row is selected, its columns' own selection colours replace the palette's highlight
// colours. The background is also set as the brush so the style paints it. Text then gets the font
// that fits its room.
void ListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->state & QStyle::State_Selected) {
        const QVariant text = index.data(ListModel::SelectedForegroundRole);
        if (text.isValid()) {
            option->palette.setColor(QPalette::HighlightedText, text.value<QColor>());
        }
        const QVariant background = index.data(ListModel::SelectedBackgroundRole);
        if (background.isValid()) {
            option->palette.setColor(QPalette::Highlight, background.value<QColor>());
            // The brush as well as the palette, so that the style's background fill uses the
            // column's colour.
            option->backgroundBrush = background.value<QColor>();
        }
    }
    if (option->features & QStyleOptionViewItem::HasDisplay) {
        // One line per row, whatever view shows it.
        option->features &= ~QStyleOptionViewItem::WrapText;
        // fittingFont shrinks the font toward the room's width; text that is still too wide is cut
        // in styledText.
        option->font = fittingFont(option->font, option->text, textRoom(*option, index).width());
        option->fontMetrics = QFontMetrics(option->font);
    }
}

QRect ListDelegate::textRoom(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return textRoom(option, index.data(ListModel::IndentRole).toInt(),
                    Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
}

// For example, a left-aligned column with an indent that converts to 6 pixels starts its text 6
// pixels in from the style's text rectangle and ends it CellGap before the right edge; a
// right-aligned column is the mirror image of that.
QRect ListDelegate::textRoom(const QStyleOptionViewItem& option, int indentUnits, Qt::Alignment alignment) const
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The cell less its icon: the text runs from the declared indent on the
    // side it is aligned to up to a small gap before the other edge, where
    // the border line stands. The style's own wide margins would take a
    // fifth of a column declared for a five-digit postcode.
    QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
    // The indent is never less than CellGap, and with no converter it is exactly CellGap.
    const int indent = std::max(CellGap, indentPixels_ ? indentPixels_(indentUnits) : 0);
    if (alignment & Qt::AlignRight)
        room.adjust(CellGap, 0, -indent, 0);
    else if (alignment & Qt::AlignHCenter)
        room.adjust(CellGap, 0, -CellGap, 0);
    else
        room.adjust(indent, 0, -CellGap, 0);
    return room;
}

// Styles a copy exactly as paint does, so the text, font and room returned match what is drawn.
ShownText ListDelegate::shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem styled = option;
    initStyleOption(&styled, index);
    return styledText(styled, index);
}

// cut is set only when the text does not fit its room; an uncut text leaves it empty, which
// helpEvent reads as "no tooltip needed".
ShownText ListDelegate::styledText(const QStyleOptionViewItem& styled, const QModelIndex& index) const
{
    if (!(styled.features & QStyleOptionViewItem::HasDisplay))
        return {};
    // The room is worked out from the styled option, so it takes the fitted font and the icon into
    // account.
    ShownText shown{styled.text, styled.font, textRoom(styled, index)};
    if (const QString drawn = cutToWidth(shown.font, shown.text, shown.room.width()); drawn != shown.text)
        shown.cut = drawn;
    return shown;
}

// Builds the option the view would paint this index with (palette, font, icon size, cell
// rectangle), so the cell's text can be measured outside a paint.
ShownText ListDelegate::shownText(const QAbstractItemView& view, const QModelIndex& index) const
{
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.widget = &view;
    option.font = view.font();
    option.fontMetrics = QFontMetrics(option.font);
    const int icon = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    // The view's icon size when it has one, else the style's small icon size, both square.
    option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(icon, icon);
    option.rect = view.visualRect(index);
    return shownText(option, index);
}

// Returns the text room for a left-aligned cell of the given rectangle and indent, without needing
// a model index.
QRect ListDelegate::textRoomAt(const QAbstractItemView& view, QRect cell, int indent) const
{
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.widget = &view;
    option.font = view.font();
    option.fontMetrics = QFontMetrics(option.font);
    option.rect = cell;
    // The style gives a text no more room than it needs: one wider than the
    // cell (every letter is a pixel wide at least) gets all the cell has.
    option.features |= QStyleOptionViewItem::HasDisplay;
    // For a 50-pixel cell this is 51 letters, always too wide, so the style hands over the whole
    // cell.
    option.text = QString(std::max(1, cell.width() + 1), u'M');
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    return textRoom(option, indent, Qt::AlignLeft);
}

// Draws the cell in two passes: the style paints everything but the text, then the text is drawn
// in the room the delegate worked out, with the font that fits and cut if needed.
void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem styled = option;
    initStyleOption(&styled, index);
    const ShownText text = styledText(styled, index);
    // The style draws the cell without its text (background, selection,
    // icon, focus); the text goes where this list puts it.
    styled.text.clear();
    styled.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &styled, painter, widget);
    if (!text.text.isEmpty()) {
        // Disabled wins; an enabled cell in a window that is not active takes the inactive
        // colours, as the style would.
        QPalette::ColorGroup group = styled.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(styled.state & QStyle::State_Active))
            group = QPalette::Inactive;
        const QPalette::ColorRole role =
            styled.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
        painter->save();
        // Clipped to the cell, so a cut text or a wide indent never spills into the next column.
        painter->setClipRect(option.rect, Qt::IntersectClip);
        painter->setFont(text.font);
        painter->setPen(styled.palette.color(group, role));
        const Qt::Alignment alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        // Vertical centring is added here whatever the column's alignment, and only one line is
        // drawn.
        painter->drawText(text.room, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, text.drawn());
        painter->restore();
    }
    // A column may ask for a line down its right edge in the palette's Mid colour.
    if (index.data(ListModel::RightBorderRole).toBool()) {
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
}

bool ListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    // A value cut short shows whole as the cell's tooltip.
    if (event && view && event->type() == QEvent::ToolTip && index.isValid()) {
        const ShownText text = shownText(option, index);
        if (!text.cut.isEmpty()) {
            QToolTip::showText(event->globalPos(), text.text, view, view->visualRect(index));
            return true;
        }
    }
    // A value that fits falls through to the default handling, which shows the cell's ToolTipRole
    // text, if any.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

ListHeaderView::ListHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

// The format is held by pointer, not copied, so it has to stay alive while this header shows it.
// updateGeometry is called because having groups doubles the height in sizeHint.
void ListHeaderView::setFormat(const ListFormat* format)
{
    format_ = format;
    updateGeometry();
    viewport()->update();
}

// Groups take a second row, as high as the headings, above them.
QSize ListHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    if (hasGroups())
        size.setHeight(size.height() * 2);
    return size;
}

// Collects the headings as they would be drawn: first the sections at their viewport positions,
// then the group headings, each with the font fitted to its label room. Hidden sections and
// sections of zero width are skipped, and a hidden header gives none.
std::vector<ShownText> ListHeaderView::shownTexts() const
{
    std::vector<ShownText> texts;
    if (isHidden())
        return texts;
    auto add = [&](const QStyleOptionHeader& option) {
        if (!option.text.isEmpty())
            texts.push_back({option.text, fitted(option), labelRoom(option)});
    };
    for (int i = 0; i < count(); ++i)
        if (!isSectionHidden(i) && sectionSize(i) > 0)
            add(sectionOption(QRect(sectionViewportPosition(i), 0, sectionSize(i), height()), i));
    for (const ColumnGroup& group : groups())
        if (const auto option = groupOption(group))
            add(*option);
    return texts;
}

// Draws through sectionOption, so that a grouped column's heading goes into the lower half of its
// section.
void ListHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    draw(*painter, sectionOption(rect, logicalIndex));
}

// The group headings are painted after the sections, over the upper half that sectionOption left
// free.
void ListHeaderView::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    if (!hasGroups())
        return;
    QPainter painter(viewport());
    for (const ColumnGroup& group : groups())
        if (const auto option = groupOption(group))
            draw(painter, *option);
}

// A static empty vector, so that the reference stays valid when there is no format.
const std::vector<ColumnGroup>& ListHeaderView::groups() const
{
    static const std::vector<ColumnGroup> none;
    return format_ ? format_->groups : none;
}

// For example, in a 40-pixel header a grouped column's heading starts 20 pixels down, while a
// column outside every group keeps the full height, across both rows.
QStyleOptionHeaderV2 ListHeaderView::sectionOption(QRect rect, int logicalIndex) const
{
    // A column's heading stands below its group's, where it has one.
    if (hasGroups() && logicalIndex < int(format_->columns.size()) && format_->columns[logicalIndex].group >= 0)
        rect.setTop(rect.top() + rect.height() / 2);
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    return option;
}

// Spans the shown sections of the group's columns. It gives nothing when all of them are hidden or
// lie beyond the header's sections, and then no group heading is drawn.
std::optional<QStyleOptionHeaderV2> ListHeaderView::groupOption(const ColumnGroup& group) const
{
    // Over the columns of the group that show.
    int left = INT_MAX, right = INT_MIN;
    // The loop stops at count(), so a group declared past the last column is cut to the columns
    // that exist.
    for (int i = group.firstColumn; i < group.firstColumn + group.columnCount && i < count(); ++i) {
        if (isSectionHidden(i))
            continue;
        const int position = sectionViewportPosition(i);
        left = std::min(left, position);
        right = std::max(right, position + sectionSize(i));
    }
    if (left >= right)
        return std::nullopt;
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    option.rect = QRect(left, 0, right - left, height() / 2);
    option.text = QString::fromStdString(group.header);
    option.textAlignment = qtAlignment(group.headerAlignment);
    // The option is styled as a middle section of the group's first column, so the style draws no
    // end caps for it.
    option.section = group.firstColumn;
    option.position = QStyleOptionHeader::Middle;
    return option;
}

QRect ListHeaderView::labelRoom(const QStyleOptionHeader& option) const
{
    return style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
}

QFont ListHeaderView::fitted(const QStyleOptionHeader& option) const
{
    return fittingFont(font(), option.text, labelRoom(option).width());
}

// The font metrics are set along with the painter's font, so the style measures and elides with
// the fitted font.
void ListHeaderView::draw(QPainter& painter, QStyleOptionHeaderV2 option) const
{
    const QFont shown = fitted(option);
    painter.save();
    painter.setFont(shown);
    option.fontMetrics = QFontMetrics(shown);
    style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    painter.restore();
}

namespace controls {

namespace {

// The list box. With the Immediate flag it shows one page of rows that the
// program fills itself: scrolling reports scroll events and the scroll bar is
// the program's thumb (0 to 100); otherwise the view scrolls its rows itself.
class ListControl : public StandardControl {
public:
    // The order matters: the header exists before setFormat, which applyColumns configures, and
    // the selection model exists only once the table has a model. display() runs last so a list
    // that has rows starts on row 1.
    ListControl(const ControlDecl& decl, ControlHost& host, QWidget* parent)
        : StandardControl(decl, host, parent), paged_(decl.has(Immediate))
    {
        // The table's parent is the window's widget, and container_ tracks it as a QPointer so the
        // destructor can tell whether the table is already gone.
        table_ = new QTableView(parent);
        container_ = table_;
        model_ = new ListModel(table_);
        header_ = new ListHeaderView(table_);
        table_->setHorizontalHeader(header_);
        table_->setModel(model_);
        // The delegate turns indent units into pixels through the host, in the same units as
        // column widths.
        auto* delegate = new ListDelegate([this](int units) { return indentPixels(units); }, table_);
        table_->setItemDelegate(delegate);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        table_->setSelectionMode(QAbstractItemView::SingleSelection);
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->setShowGrid(false);
        table_->setWordWrap(false);
        table_->setTabKeyNavigation(false);
        table_->verticalHeader()->hide();
        table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        table_->horizontalHeader()->setHighlightSections(false);
        // A paged list hides the table's own scroll bar: the rows on show are whatever the program
        // put there, and its position is the program's thumb.
        if (paged_) {
            table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // The thumb stands beside the table, inside the list's place.
            thumb_ = new QScrollBar(Qt::Vertical, parent);
            thumb_->setRange(0, 100);
            thumb_->setPageStep(10);
            thumb_->setFocusPolicy(Qt::NoFocus);
            // Clicks on the arrows or the track become scroll events; dragging the thumb is
            // reported only when it is let go.
            QObject::connect(thumb_, &QScrollBar::actionTriggered, thumb_, [this](int action) { thumbAction(action); });
            QObject::connect(thumb_, &QScrollBar::sliderReleased, thumb_, [this] {
                if (!quiet())
                    queue(EVENT::ScrollDrag);
            });
        }
        model_->setSource(decl.from);
        setFormat(decl.format);

        // Keyboard moves report NewSelection here. A mouse press reports its own, with the button,
        // from eventFilter, so mouseSelecting_ keeps it from being reported twice.
        QObject::connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, table_,
                         [this](const QModelIndex&, const QModelIndex&) {
                             if (!quiet() && !mouseSelecting_)
                                 queue(EVENT::NewSelection);
                         });
        adopt(table_);
        // Kept by address so that eventFilter can recognise the viewport without asking a table
        // that may be half destroyed.
        rows_ = table_->viewport();
        // Destroyed with a parent that goes first: nothing may reach it any more.
        QObject::connect(table_, &QObject::destroyed, [this] { dying_ = true; });
        if (decl_.has(Skip))
            table_->setFocusPolicy(Qt::ClickFocus);
        display();
    }

    // quiet_ is raised so that any signal during teardown queues nothing. Both pointers are
    // QPointers, so widgets a parent has already destroyed are null here and deleting them does
    // nothing.
    ~ListControl() override
    {
        // Tear the widgets down while this object is whole: a model reset on the
        // way out must not reach a half-destroyed control.
        ++quiet_;
        dying_ = true;
        delete thumb_.data();
        delete container_;
    }

    // Runs quietly, so refreshing and reselecting queue no events.
    void display() override
    {
        Quiet quiet(*this);
        // Read before refresh, since removing rows can move or clear the current index.
        const int selected = choice();
        model_->refresh();
        if (frozen_)
            frozen_->viewport()->update();
        // The selection stays on its row number, inside the rows there are.
        if (model_->rowCount() > 0 && selected == 0)
            selectRow(1);
        else if (selected > model_->rowCount())
            selectRow(model_->rowCount());
    }

    int accept() override { return 0; }

    // Gives the 1-based row of the current index, but only while that row is actually selected;
    // otherwise it gives 0.
    int choice() const override
    {
        const QModelIndex current = table_->selectionModel()->currentIndex();
        return current.isValid() && table_->selectionModel()->isRowSelected(current.row(), {}) ? current.row() + 1 : 0;
    }
    void setChoice(int row) override
    {
        Quiet quiet(*this);
        selectRow(row);
    }

    runtime::Value property(Property id, int index) const override
    {
        switch (id) {
        case Property::Items: return std::int64_t(visibleRows());
        case Property::VScroll:
            // A paged list reports what the program asked for, not whether the thumb is shown at
            // the moment.
            return std::int64_t(paged_ ? thumbWanted_ : table_->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
        case Property::HScroll: return std::int64_t(table_->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
        case Property::VScrollPos:
            if (!paged_)
                return std::int64_t(scrolledPercent());
            // 101 (below the last entry of a thumb table) shows at the bottom and reads back as set.
            return std::int64_t(thumb_->sliderPosition() == std::min(thumbSet_, 100) ? thumbSet_
                                                                                    : thumb_->sliderPosition());
        case Property::IconList: return model_->icon(index);
        case Property::Selected: return std::int64_t(choice());
        default: return StandardControl::property(id, index);
        }
    }

    void setProperty(Property id, const runtime::Value& value, int index) override
    {
        // Every property here takes the value as a number, truncated to an int.
        const int number = int(runtime::valueToNumber(value));
        switch (id) {
        case Property::VScroll:
            if (paged_) {
                thumbWanted_ = number != 0;
                // The thumb shows only when it is wanted and the list is not hidden, and place()
                // then narrows the table to make room for it.
                thumb_->setVisible(thumbWanted_ && !isHidden());
                place();
            } else
                table_->setVerticalScrollBarPolicy(number ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            return;
        case Property::HScroll:
            table_->setHorizontalScrollBarPolicy(number ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            return;
        case Property::VScrollPos:
            if (paged_) {
                Quiet quiet(*this);
                // For example, 150 is stored as 101 and the thumb stands at 100; -5 is stored as
                // 0.
                thumbSet_ = std::clamp(number, 0, 101);
                thumb_->setValue(std::min(thumbSet_, 100));
            }
            return;
        case Property::IconList:
            model_->setIcon(index, runtime::valueToText(value));
            return;
        case Property::Format:
            // The base stores the new format text in decl_, and it is parsed again from there.
            StandardControl::setProperty(id, value, index);
            setFormat(decl_.format);
            return;
        case Property::Items:
            // The visible rows follow from the height; a program sets them through the height.
            return;
        default:
            StandardControl::setProperty(id, value, index);
            // The list's selection colours go into the table's palette, which the columns' own
            // colours override.
            if (id == Property::SelectedBackground || id == Property::SelectedForeground)
                colourChanged();
        }
    }

    // Rows that fit the list's height: the page size of a paged list.
    int visibleRows() const
    {
        // The row height set in applyColumns, kept at 1 or more so the division below is safe.
        const int rowHeight = std::max(1, table_->verticalHeader()->defaultSectionSize());
        int height = table_->viewport()->height();
        if (!table_->isVisible()) {
            // Before the window shows, the height comes from the declared place.
            height = windowRect_.height() - 2 * table_->frameWidth()
                     - (header_->isHidden() ? 0 : header_->sizeHint().height());
        }
        return std::max(1, height / rowHeight);
    }

    ListModel& model() { return *model_; }
    QTableView& table() { return *table_; }

    // Headings and the cells of the rows shown, in the list's coordinates.
    std::vector<ShownText> shownTexts() const override
    {
        std::vector<ShownText> texts = header_->shownTexts();
        const QPoint headerAt = header_->mapTo(table_, QPoint(0, 0));
        for (ShownText& text : texts)
            text.room.translate(headerAt);
        const auto* delegate = static_cast<const ListDelegate*>(table_->itemDelegate());
        const QPoint rowsAt = table_->viewport()->mapTo(table_, QPoint(0, 0));
        for (int row = 0; row < model_->rowCount(); ++row)
            for (int column = 0; column < model_->columnCount(); ++column) {
                if (table_->isColumnHidden(column))
                    continue;
                ShownText cell = delegate->shownText(*table_, model_->index(row, column));
                if (cell.text.isEmpty())
                    continue;
                cell.room.translate(rowsAt);
                texts.push_back(std::move(cell));
            }
        return texts;
    }

protected:
    // In a paged list the arrow keys, Page Up, Page Down, Home and End become scroll events with
    // the key code instead of moving the view. Enter is reported as Accepted in either mode, and
    // any other key goes on to the default handling.
    bool keyPressed(QKeyEvent* event) override
    {
        const int code = keyCodeFromEvent(*event);
        if (paged_) {
            int scroll = 0;
            // Only the low byte of the code is compared, so codes that differ only above it act
            // alike.
            switch (code & 0xFF) {
            case KeyCodes::Up: scroll = EVENT::ScrollUp; break;
            case KeyCodes::Down: scroll = EVENT::ScrollDown; break;
            case KeyCodes::PageUp: scroll = EVENT::PageUp; break;
            case KeyCodes::PageDown: scroll = EVENT::PageDown; break;
            case KeyCodes::Home: scroll = EVENT::ScrollTop; break;
            case KeyCodes::End: scroll = EVENT::ScrollBottom; break;
            default: break;
            }
            if (scroll != 0) {
                EventDetails details;
                details.keyCode = code;
                queue(scroll, details);
                return true;
            }
        }
        if ((code & 0xFF) == KeyCodes::Enter) {
            EventDetails details;
            details.keyCode = code;
            queue(EVENT::Accepted, details);
            return true;
        }
        return false;
    }

    // Any button's double click accepts the selected row, and the code records which button it
    // was.
    bool mouseDoubleClicked(QMouseEvent* event) override
    {
        EventDetails details;
        details.keyCode = mouseCode(event->button(), true);
        queue(EVENT::Accepted, details);
        return true;
    }

    // table_ is null until the constructor has built it, so an early call does nothing.
    void colourChanged() override
    {
        if (!table_)
            return;
        // The list's own selection colours stand where a column gives none.
        QPalette palette = table_->palette();
        // The application's palette for this widget, so a cleared colour falls back to the
        // standard highlight, not to whatever was set before.
        const QPalette standard = QApplication::palette(table_);
        palette.setColor(QPalette::Highlight,
                         colourFromWindows(decl_.selectedBackground).value_or(standard.color(QPalette::Highlight)));
        palette.setColor(QPalette::HighlightedText,
                         colourFromWindows(decl_.selectedForeground).value_or(standard.color(QPalette::HighlightedText)));
        table_->setPalette(palette);
        if (frozen_)
            frozen_->setPalette(palette);
    }

    // Presses on either viewport select the row themselves and report one NewSelection that
    // carries the button. In a paged list the wheel becomes scroll events. Anything else goes on
    // to the base filter.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (dying_)
            return false;
        // Compare with the viewports remembered when they were made: when a sheet
        // or box that holds the list is destroyed first, the table is already
        // half torn down here and must not be asked for anything.
        const bool onRows = watched && (watched == rows_ || (frozenRows_ && watched == frozenRows_));
        if (onRows) {
            switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                QTableView* view = watched == rows_ ? table_ : frozen_;
                const QModelIndex at = view->indexAt(mouse->position().toPoint());
                // A press on a disabled list falls through to the base filter without selecting
                // anything.
                if (at.isValid() && isEnabled()) {
                    // The selection moves with the press (Qt's own handling, right
                    // button included); the window learns which button it was.
                    mouseSelecting_ = true;
                    {
                        Quiet quiet(*this);
                        selectRow(at.row() + 1);
                    }
                    // Reset before the event is queued, so later keyboard moves report through the
                    // selection signal again.
                    mouseSelecting_ = false;
                    table_->setFocus(Qt::MouseFocusReason);
                    EventDetails details;
                    details.keyCode = mouseCode(mouse->button(), false);
                    queue(EVENT::NewSelection, details);
                    StandardControl::eventFilter(watched, event); // a drag may start here
                    // Returning true keeps the view's own press handling from changing the
                    // selection again.
                    return true;
                }
                if (!at.isValid() && isEnabled()) {
                    // Below the last row, or in a list without rows: the
                    // selection stays where it is and stays shown (Qt
                    // would clear what it shows, while the program's
                    // choice, which Enter and the buttons act on, stays);
                    // the right button still reports itself, so the
                    // list's menu comes up.
                    table_->setFocus(Qt::MouseFocusReason);
                    if (mouse->button() == Qt::RightButton) {
                        EventDetails details;
                        details.keyCode = mouseCode(mouse->button(), false);
                        queue(EVENT::NewSelection, details);
                    }
                    return true;
                }
                break;
            }
            case QEvent::Resize:
                if (watched == rows_)
                    updateFrozenGeometry();
                break;
            case QEvent::Wheel:
                if (paged_) {
                    auto* wheel = static_cast<QWheelEvent*>(event);
                    // Turns are added up so that small steps count too. For example, 240 queues
                    // two ScrollUp events, while two turns of 60 queue one ScrollUp on the second;
                    // the remainder carries over with its sign.
                    wheelRest_ += wheel->angleDelta().y();
                    while (std::abs(wheelRest_) >= 120) {
                        queue(wheelRest_ > 0 ? EVENT::ScrollUp : EVENT::ScrollDown);
                        wheelRest_ += wheelRest_ > 0 ? -120 : 120;
                    }
                    return true;
                }
                break;
            default:
                break;
            }
        }
        return StandardControl::eventFilter(watched, event);
    }

    QSize naturalSize() const override { return QSize(200, 100); }

    // The thumb takes its width from the right of the table's place. For example, with a table at
    // x 10 and 200 wide and a 16-pixel thumb, the table becomes 184 wide and the thumb stands at x
    // 194.
    void place() override
    {
        StandardControl::place();
        if (!thumb_ || !table_ || !thumbWanted_)
            return;
        const QRect whole = table_->geometry();
        const int width = thumb_->sizeHint().width();
        table_->setGeometry(whole.adjusted(0, 0, -width, 0));
        thumb_->setGeometry(whole.right() - width + 1, whole.top(), width, whole.height());
        // Raised so that the table, a sibling under the same parent, never covers it.
        thumb_->raise();
    }

public:
    void setHidden(bool hidden) override
    {
        StandardControl::setHidden(hidden);
        // The thumb follows the list's visibility, but only while the program wants it.
        if (thumb_)
            thumb_->setVisible(!hidden && thumbWanted_);
    }
    void setEnabled(bool enabled) override
    {
        StandardControl::setEnabled(enabled);
        if (thumb_)
            thumb_->setEnabled(enabled);
    }

protected:

private:
    // Converts horizontal dialog units through the host; column widths and indents both go through
    // here.
    int indentPixels(int units) const { return host_.toPixels(DialogRect{0, 0, units, 0}).width(); }

    // Takes a 1-based row. Any number outside 1 to the row count, 0 included, clears the selection
    // instead.
    void selectRow(int row)
    {
        if (row >= 1 && row <= model_->rowCount()) {
            const QModelIndex index = model_->index(row - 1, 0);
            table_->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            table_->selectionModel()->clear();
        }
    }

    // For example, with a range of 0 to 300 and a value of 150 this gives 50; a table that cannot
    // scroll gives 0.
    int scrolledPercent() const
    {
        const QScrollBar* bar = table_->verticalScrollBar();
        if (bar->maximum() <= bar->minimum())
            return 0;
        return int(std::lround(100.0 * (bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum())));
    }

    void thumbAction(int action)
    {
        int event = 0;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: event = EVENT::ScrollDown; break;
        case QAbstractSlider::SliderSingleStepSub: event = EVENT::ScrollUp; break;
        case QAbstractSlider::SliderPageStepAdd: event = EVENT::PageDown; break;
        case QAbstractSlider::SliderPageStepSub: event = EVENT::PageUp; break;
        case QAbstractSlider::SliderToMinimum: event = EVENT::ScrollTop; break;
        case QAbstractSlider::SliderToMaximum: event = EVENT::ScrollBottom; break;
        default: return; // dragging: reported when the thumb is let go
        }
        // The thumb shows where the program says the page is, not where the click put it.
        thumb_->setSliderPosition(thumb_->value());
        if (!quiet())
            queue(event);
    }

    // A format that fails to parse, or parses to no columns, becomes a single column the width of
    // the list, showing the first field.
    void setFormat(const std::string& text)
    {
        ListFormat format;
        try {
            format = parseListFormat(text);
        } catch (const ListFormatError&) {
            // A damaged format shows the first field in one column.
            format.columns.push_back(ListColumn{});
            // In dialog units, like every column width; applyColumns converts them.
            format.columns.back().width = decl_.at.width;
            format.rowFieldCount = 1;
        }
        if (format.columns.empty()) {
            format.columns.push_back(ListColumn{});
            format.columns.back().width = decl_.at.width;
            format.rowFieldCount = 1;
        }
        model_->setFormat(std::move(format));
        applyColumns();
    }

    void applyColumns();
    void updateFrozenGeometry();

    // Set once from the Immediate flag; the thumb exists only when it is true.
    bool paged_;
    QPointer<QWidget> container_;
    QTableView* table_ = nullptr;
    QTableView* frozen_ = nullptr;
    QObject* rows_ = nullptr;       // table_'s viewport
    QObject* frozenRows_ = nullptr; // frozen_'s viewport
    ListHeaderView* header_ = nullptr;
    ListHeaderView* frozenHeader_ = nullptr;
    ListModel* model_ = nullptr;
    QPointer<QScrollBar> thumb_;
    // Starts true, so a paged list shows its thumb until the program turns it off.
    bool thumbWanted_ = true;
    // The last position the program set, 0 to 101; only 0 to 100 can show on the thumb.
    int thumbSet_ = 0;
    bool mouseSelecting_ = false;
    // The part of the wheel turns not yet queued as scroll events, always less than 120 either
    // way.
    int wheelRest_ = 0;
    // The number of leading columns the frozen view covers; 0 means there is no frozen view in
    // use.
    int fixedColumns_ = 0;
};

// Applies the model's format to the header and the columns. Widths are in dialog units, and the
// row height is the font's height plus 4. Fixed columns get the overlaid view, made once and
// reconfigured on later calls.
void ListControl::applyColumns()
{
    const ListFormat& format = model_->format();
    header_->setFormat(&format);
    header_->setVisible(format.hasHeaders());
    header_->setStretchLastSection(false);
    fixedColumns_ = format.fixedColumnCount();
    for (int i = 0; i < int(format.columns.size()); ++i) {
        const ListColumn& column = format.columns[i];
        header_->setSectionResizeMode(i, column.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
        table_->setColumnWidth(i, indentPixels(column.width));
    }
    const QFontMetrics metrics(table_->font());
    table_->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);

    // Fixed columns: a second view over the same rows covers the left edge and
    // does not scroll sideways.
    if (fixedColumns_ > 0 && fixedColumns_ < int(format.columns.size())) {
        if (!frozen_) {
            frozen_ = new QTableView(table_);
            frozenHeader_ = new ListHeaderView(frozen_);
            frozen_->setHorizontalHeader(frozenHeader_);
            frozen_->setModel(model_);
            // Sharing the selection model makes a row selected in either view selected in both.
            frozen_->setSelectionModel(table_->selectionModel());
            frozen_->setItemDelegate(table_->itemDelegate());
            frozen_->setFocusPolicy(Qt::NoFocus);
            frozen_->verticalHeader()->hide();
            frozen_->setShowGrid(false);
            frozen_->setWordWrap(false);
            frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
            frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
            frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            frozen_->setFrameShape(QFrame::NoFrame);
            frozenRows_ = frozen_->viewport();
            watch(frozenRows_);
            frozen_->setPalette(table_->palette());
            // Vertical scrolling follows the main table only one way, since the frozen view has no
            // scroll bar of its own.
            QObject::connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
                             &QScrollBar::setValue);
            QObject::connect(header_, &QHeaderView::sectionResized, frozen_, [this](int section, int, int size) {
                if (section < fixedColumns_)
                    frozen_->setColumnWidth(section, size);
                updateFrozenGeometry();
            });
            QObject::connect(header_, &QHeaderView::geometriesChanged, frozen_, [this] { updateFrozenGeometry(); });
            // A fixed column is resized where it shows: in the view that covers it.
            QObject::connect(frozenHeader_, &QHeaderView::sectionResized, table_, [this](int section, int, int size) {
                // The width check stops the two sectionResized connections from echoing each other
                // without end.
                if (section < fixedColumns_ && table_->columnWidth(section) != size)
                    table_->setColumnWidth(section, size);
            });
        }
        frozenHeader_->setFormat(&format);
        frozenHeader_->setVisible(format.hasHeaders());
        for (int i = 0; i < int(format.columns.size()); ++i) {
            frozen_->setColumnHidden(i, i >= fixedColumns_);
            frozen_->setColumnWidth(i, table_->columnWidth(i));
            frozenHeader_->setSectionResizeMode(i, i < fixedColumns_ && format.columns[i].resizable
                                                       ? QHeaderView::Interactive
                                                       : QHeaderView::Fixed);
        }
        // The same row height, so that the rows of the two views line up.
        frozen_->verticalHeader()->setDefaultSectionSize(table_->verticalHeader()->defaultSectionSize());
        frozen_->show();
        updateFrozenGeometry();
    } else if (frozen_) {
        frozen_->hide();
    }
}

void ListControl::updateFrozenGeometry()
{
    // Sizes the frozen view to cover the fixed columns: their widths added up, placed inside the
    // table's frame, and as high as the header plus the rows.
    if (!frozen_)
        return;
    int width = 0;
    for (int i = 0; i < fixedColumns_; ++i)
        width += table_->columnWidth(i);
    const int frame = table_->frameWidth();
    const int height = table_->viewport()->height() + (header_->isHidden() ? 0 : header_->height());
    frozen_->setGeometry(frame, frame, width, height);
}

} // namespace

Built makeList(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    // Each call makes a new list that the caller owns.
    return std::make_unique<ListControl>(decl, host, parent);
}

} // namespace controls

} // namespace runtime::ui
