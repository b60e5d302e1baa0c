#pragma once
// The list box: rows of a ListSource shown in the columns of a list format.
//
// The model reads the source on every redisplay; it keeps no copy of the
// rows, so what the program put into its queue is what shows. Colours of a
// colour column come from the row (four LONG values after the field) and,
// where the row says -1, from the column's E(...) colours.

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyleOptionHeaderV2>
#include <QIcon>
#include <QStyledItemDelegate>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "runtime/ui/control.h"
#include "runtime/ui/controls/standardcontrol.h"
#include "runtime/ui/listformat.h"

namespace runtime::ui {

class ListModel : public QAbstractTableModel {
public:
    enum Role {
        SelectedForegroundRole = Qt::UserRole + 1,
        SelectedBackgroundRole,
        IndentRole,      // dialog units
        RightBorderRole, // bool
    };

    explicit ListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setSource(ListSource* source);
    ListSource* source() const { return source_; }
    void setFormat(ListFormat format);
    const ListFormat& format() const { return format_; }
    // The list's icon list: icon n (from 1) of the list; 0 means no icon.
    void setIcon(int index, std::string name);
    std::string icon(int index) const;
    // Re-reads the source (rows may have been added, removed or changed).
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text a cell shows (through the column's picture, without padding).
    QString cellText(int row, int column) const;
    // The cell's colours: the row's own where it has them, else the column's.
    ColumnColours cellColours(int row, int column) const;

private:
    bool rowReadable(int row) const;

    ListSource* source_ = nullptr;
    ListFormat format_;
    std::map<int, std::string> icons_;
    int rows_ = 0;
};

// Paints selected cells in their own colours, indents text and draws right
// borders; a text wider than its cell is drawn in a smaller size of the
// list's font, and one too wide even at the smallest is cut with "…" and
// shown whole as the cell's tooltip. Serves any model that gives the roles
// of ListModel.
class ListDelegate : public QStyledItemDelegate {
public:
    // Converts dialog units of an indent into pixels.
    ListDelegate(std::function<int(int)> indentPixels, QObject* parent)
        : QStyledItemDelegate(parent), indentPixels_(std::move(indentPixels))
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The text of the cell as painted in `view`, its font and its room.
    ShownText shownText(const QAbstractItemView& view, const QModelIndex& index) const;
    // Where a left-aligned cell at `cell` of `view` with `indent` (dialog
    // units) draws its text.
    QRect textRoomAt(const QAbstractItemView& view, QRect cell, int indent) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // The least room kept between a cell's text and either edge.
    static constexpr int CellGap = 2;

    ShownText shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The same of an option the cell's data is already in.
    ShownText styledText(const QStyleOptionViewItem& styled, const QModelIndex& index) const;
    // Where the cell's text stands.
    QRect textRoom(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The same for a cell indented by `indentUnits` (dialog units) on the side it is aligned to.
    QRect textRoom(const QStyleOptionViewItem& option, int indentUnits, Qt::Alignment alignment) const;

    std::function<int(int)> indentPixels_;
};

// A list's header: group headings above the headings of their columns; a
// heading wider than its column is drawn in a smaller size of the font.
class ListHeaderView : public QHeaderView {
public:
    explicit ListHeaderView(QWidget* parent);
    // The format whose groups it draws; nullptr: headings of the model only.
    void setFormat(const ListFormat* format);
    QSize sizeHint() const override;
    // The headings as drawn, in the header's coordinates.
    std::vector<ShownText> shownTexts() const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hasGroups() const { return format_ && !format_->groups.empty(); }
    const std::vector<ColumnGroup>& groups() const;
    QStyleOptionHeaderV2 sectionOption(QRect rect, int logicalIndex) const;
    std::optional<QStyleOptionHeaderV2> groupOption(const ColumnGroup& group) const;
    QRect labelRoom(const QStyleOptionHeader& option) const;
    QFont fitted(const QStyleOptionHeader& option) const;
    void draw(QPainter& painter, QStyleOptionHeaderV2 option) const;

    const ListFormat* format_ = nullptr;
};

// Converts a list format's alignment.
Qt::Alignment qtAlignment(Alignment alignment);

} // namespace runtime::ui
