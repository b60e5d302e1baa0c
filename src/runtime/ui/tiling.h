#pragma once
// Where the frame's "tile" puts its child windows: a grid of tiles filled
// row by row, as many columns as the square root of their number rounded
// up, the last row's tiles sharing the whole width. A window that may be
// resized fills its tile (never below its minimum size); one that may not
// keeps its size at its tile's top left corner. Either is then moved into
// the area as far as it fits there: no window is placed past the area's
// right or bottom edge, and one larger than the area stands at its top left.

#include <QRect>
#include <QSize>

#include <vector>

namespace runtime::ui {

struct TiledWindow {
    QSize size;
    QSize minimum;
    bool resizable = true;
};

std::vector<QRect> tilePlaces(const QRect& area, const std::vector<TiledWindow>& windows);

} // namespace runtime::ui
