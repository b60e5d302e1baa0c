#include "runtime/report/pagepainter.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace runtime::report {

QString fontFamilyFor(std::string_view declaredFace)
{
    std::string face;
    for (char c : declaredFace)
        face.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    static const std::pair<const char*, const char*> map[] = {
        {"arial", "Liberation Sans"},          {"helvetica", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"},  {"times new roman", "Liberation Serif"},
        {"courier new", "Liberation Mono"},    {"arial narrow", "Liberation Sans Narrow"},
    };
    for (auto [declared, installed] : map)
        if (face == declared)
            return QString::fromLatin1(installed);
    return QString::fromStdString(std::string(declaredFace));
}

namespace {

// A font whose size is given in the page's units (thousandths of an inch), so
// that text is laid out the same at every scale.
QFont pageFont(const PageFont& font)
{
    QFont qfont(fontFamilyFor(font.face.empty() ? std::string_view("Arial") : std::string_view(font.face)));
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

    std::vector<QFont> fonts;
    fonts.reserve(page.fonts.size());
    for (const PageFont& font : page.fonts)
        fonts.push_back(pageFont(font));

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
            if (item.font < 0 || item.font >= int(fonts.size()) || item.width <= 0 || item.height <= 0)
                break;
            const QRectF box(item.x, item.y, item.width, item.height);
            painter.save();
            painter.setClipRect(box, Qt::IntersectClip);
            painter.setFont(fonts[std::size_t(item.font)]);
            painter.setPen(Qt::black);
            painter.drawText(box, int(alignmentOf(item.align) | Qt::AlignTop | Qt::TextSingleLine),
                             QString::fromUtf8(item.text.data(), qsizetype(item.text.size())));
            painter.restore();
            break;
        }
        }
    }
    painter.restore();
}

} // namespace runtime::report
