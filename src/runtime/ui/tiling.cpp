/*
 * Splits the area into a grid of tiles and returns one rectangle per window, in the windows'
 * order; no windows or an empty area gives no places.
 */
#include "runtime/ui/tiling.h"

#include <algorithm>
#include <cmath>

namespace runtime::ui {

std::vector<QRect> tilePlaces(const QRect& area, const std::vector<TiledWindow>& windows)
{
    std::vector<QRect> places;
    const int count = int(windows.size());
    if (count == 0 || area.isEmpty())
        return places;
    // For 5 windows this gives 3 columns and 2 rows; the last row holds 5 - 3 = 2 tiles, so in a
    // 300-wide area its second tile spans 150 to 300.
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int inRow = row == rows - 1 ? count - row * columns : columns;
        const int column = i % columns;
        // Both edges from the area's own, so neighbouring tiles touch.
        const int left = area.left() + area.width() * column / inRow;
        const int right = area.left() + area.width() * (column + 1) / inRow;
        const int top = area.top() + area.height() * row / rows;
        const int bottom = area.top() + area.height() * (row + 1) / rows;
        const TiledWindow& window = windows[std::size_t(i)];
        QSize size = window.size;
        if (window.resizable)
            size = QSize(right - left, bottom - top).expandedTo(window.minimum);
        // The right-edge limit is applied first and the left edge last, so a window wider than the
        // area starts at the area's left edge.
        const int x = std::max(area.left(), std::min(left, area.left() + area.width() - size.width()));
        const int y = std::max(area.top(), std::min(top, area.top() + area.height() - size.height()));
        places.emplace_back(QPoint(x, y), size);
    }
    return places;
}

} // namespace runtime::ui
