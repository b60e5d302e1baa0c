#pragma once
// Painting page images with QPainter, at any scale: on screen (the preview),
// into a PDF and on a printer alike.

#include <QFont>
#include <QRectF>
#include <QString>

#include "runtime/report/pagefile.h"

class QPainter;

namespace runtime::report {

// Paints `page` into `target` (device coordinates of the painter), scaled
// to fill it. A text wider than its box is drawn in a smaller size of its
// font, so it is printed whole and never runs into its neighbour; the
// painter's state is left as it was.
void paintPage(QPainter& painter, const Page& page, const QRectF& target);

// The font a text of the page is drawn in: its declared font, with the size
// in the page's units (thousandths of an inch), made smaller when the text
// would not fit `width` otherwise.
QFont pageTextFont(const PageFont& font, const QString& text, double width);

} // namespace runtime::report
