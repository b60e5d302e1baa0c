#pragma once
// Painting page images with QPainter, at any scale: on screen (the preview),
// into a PDF and on a printer alike.

#include <QRectF>
#include <QString>

#include <string_view>

#include "runtime/report/pagefile.h"

class QPainter;

namespace runtime::report {

// The installed family that stands in for a declared face: the Windows faces
// the reports declare map to metric-compatible ones, so texts take the width
// their boxes were laid out for; other faces pass unchanged.
QString fontFamilyFor(std::string_view declaredFace);

// Paints `page` into `target` (device coordinates of the painter), scaled
// to fill it. Every text is clipped to its own box; the painter's state is
// left as it was.
void paintPage(QPainter& painter, const Page& page, const QRectF& target);

} // namespace runtime::report
