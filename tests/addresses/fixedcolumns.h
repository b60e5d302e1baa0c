#pragma once
// The address lists keep their identifying columns in view: scrolled
// sideways to the far end, the mark, "Adr. Nr.", "Fremd ID" and "Kategorie"
// still show where they were, beside the columns scrolled to.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>

#include <utility>
#include <vector>

#include "../support/driver.h"

namespace addresstest {

// The column and the text the user sees at `at` (in the list's coordinates),
// in whichever of the list's views stands there.
inline std::pair<int, QString> cellShownAt(QTableView& list, QPoint at)
{
    QWidget* under = list.childAt(at);
    auto* view = under ? qobject_cast<QTableView*>(under->parentWidget()) : nullptr;
    if (!view || under != view->viewport())
        return {-1, {}};
    const QModelIndex index = view->indexAt(under->mapFrom(&list, at));
    return {index.column(), index.data(Qt::DisplayRole).toString()};
}

inline void expectIdentifyingColumnsStayInPlace(testsupport::WindowDriver& driver, QTableView& list)
{
    constexpr int IdentifyingColumns = 4;
    constexpr int row = 0;
    // The middle of each identifying cell of the first row, as it first shows.
    std::vector<QPoint> places;
    std::vector<QString> texts;
    for (int column = 0; column < IdentifyingColumns; ++column) {
        const QRect cell = list.visualRect(list.model()->index(row, column));
        places.push_back(list.viewport()->mapTo(&list, cell.center()));
        texts.push_back(list.model()->index(row, column).data(Qt::DisplayRole).toString());
        ASSERT_EQ(cellShownAt(list, places.back()).first, column);
    }
    EXPECT_FALSE(texts[1].isEmpty()) << "the address number shows";

    QScrollBar* sideways = list.horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0) << "the columns are wider than the list";
    sideways->setValue(sideways->maximum());
    driver.settle();

    for (int column = 0; column < IdentifyingColumns; ++column) {
        SCOPED_TRACE(column);
        const auto [shown, text] = cellShownAt(list, places[std::size_t(column)]);
        EXPECT_EQ(shown, column);
        EXPECT_EQ(text, texts[std::size_t(column)]);
    }
    // The last column has come into view at the right.
    const QPoint right = list.viewport()->mapTo(&list, QPoint(list.viewport()->width() - 3, places[0].y()));
    EXPECT_EQ(cellShownAt(list, right).first, list.model()->columnCount() - 1);
    // Right of the identifying columns stands a column scrolled to, not the fifth.
    int identifyingRight = places[IdentifyingColumns - 1].x();
    while (cellShownAt(list, {identifyingRight, places[0].y()}).first == IdentifyingColumns - 1)
        ++identifyingRight;
    EXPECT_GT(cellShownAt(list, {identifyingRight + 2, places[0].y()}).first, IdentifyingColumns);
    sideways->setValue(0);
    driver.settle();
}

} // namespace addresstest
