#include "runtime/report/pagepainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/text/fontfaces.h"

namespace runtime::report {

namespace {

// A font whose size is given in the page's units (thousandths of an inch), so
// that text is laid out the same at every scale.
QFont pageFont(const PageFont& font)
{
    QFont qfont(QString::fromStdString(
        runtime::text::installedFontFamily(font.face.empty() ? std::string_view("Arial") : std::string_view(font.face))));
    qfont.setPixelSize(std::max(1, int(std::lround(font.size * 1000.0 / 72.0))));
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

Qt::Alignment alignmentOf(Align align)
{
    switch (align) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Left: break;
    }
    return Qt::AlignLeft;
}

} // namespace

QFont pageTextFont(const PageFont& font, const QString& text, double width)
{
    QFont qfont = pageFont(font);
    const double needed = QFontMetricsF(qfont).horizontalAdvance(text);
    if (needed <= width || needed <= 0)
        return qfont;
    // Glyphs drawn without hinting grow with the size in proportion; the
    // steps after the estimate only catch rounding.
    int size = std::max(1, int(std::floor(qfont.pixelSize() * width / needed)));
    qfont.setPixelSize(size);
    while (size > 1 && QFontMetricsF(qfont).horizontalAdvance(text) > width)
        qfont.setPixelSize(--size);
    return qfont;
}

void paintPage(QPainter& painter, const Page& page, const QRectF& target)
{
    if (page.width <= 0 || page.height <= 0 || target.width() <= 0 || target.height() <= 0)
        return;
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.translate(target.topLeft());
    const double scaleX = target.width() / page.width;
    const double scaleY = target.height() / page.height;
    painter.scale(scaleX, scaleY);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    // A line thinner than a device pixel would vanish at small scales.
    const double onePixel = 1.0 / std::max(1e-9, std::min(scaleX, scaleY));
    auto penFor = [&](int thickness) {
        QPen pen(Qt::black);
        pen.setWidthF(std::max<double>(thickness, onePixel));
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    };

    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Line:
            painter.setPen(penFor(item.pen));
            painter.drawLine(QPointF(item.x, item.y), QPointF(item.x + item.width, item.y + item.height));
            break;
        case PageItem::Kind::Box:
            painter.setPen(penFor(item.pen));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(item.x, item.y, item.width, item.height));
            break;
        case PageItem::Kind::Text: {
            if (item.font < 0 || item.font >= int(page.fonts.size()) || item.width <= 0 || item.height <= 0)
                break;
            const QRectF box(item.x, item.y, item.width, item.height);
            const QString text = QString::fromUtf8(item.text.data(), qsizetype(item.text.size()));
            painter.save();
            // Only a text taller than its box could still reach past it.
            painter.setClipRect(box, Qt::IntersectClip);
            painter.setFont(pageTextFont(page.fonts[std::size_t(item.font)], text, box.width()));
            painter.setPen(Qt::black);
            painter.drawText(box, int(alignmentOf(item.align) | Qt::AlignTop | Qt::TextSingleLine), text);
            painter.restore();
            break;
        }
        }
    }
    painter.restore();
}

} // namespace runtime::report
