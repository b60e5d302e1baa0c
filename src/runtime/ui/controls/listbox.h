#pragma once
// The list box: rows of a ListSource shown in the columns of a list format.
//
// The model reads the source on every redisplay; it keeps no copy of the
// rows, so what the program put into its queue is what shows. Colours of a
// colour column come from the row (four LONG values after the field) and,
// where the row says -1, from the column's E(...) colours.

#include <QAbstractTableModel>
#include <QIcon>
#include <QStyledItemDelegate>

#include <functional>
#include <map>
#include <string>

#include "runtime/ui/control.h"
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

// Paints selected cells in their own colours, indents text and draws right borders.
class ListDelegate : public QStyledItemDelegate {
public:
    // Converts dialog units of an indent into pixels.
    ListDelegate(std::function<int(int)> indentPixels, QObject* parent)
        : QStyledItemDelegate(parent), indentPixels_(std::move(indentPixels))
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    std::function<int(int)> indentPixels_;
};

} // namespace runtime::ui
