#include "runtime/ui/fonts.h"

#include <QFontMetricsF>

#include <cmath>

#include "runtime/text/fontfaces.h"

namespace runtime::ui {

QFont declaredFont(const QFont& base, const FontDecl& decl)
{
    QFont font = base;
    if (!decl.face.empty())
        font.setFamily(QString::fromStdString(runtime::text::installedFontFamily(decl.face)));
    if (decl.size > 0)
        font.setPointSize(decl.size);
    font.setBold(decl.bold);
    font.setItalic(decl.italic);
    font.setUnderline(decl.underline);
    return font;
}

int textWidth(const QFont& font, const QString& text, int flags)
{
    return int(std::ceil(QFontMetricsF(font).size(flags | Qt::TextSingleLine, text).width()));
}

QFont fittingFont(const QFont& font, const QString& text, int width, int flags, qreal smallest)
{
    if (text.isEmpty() || textWidth(font, text, flags) <= width)
        return font;
    QFont smaller = font;
    const bool inPoints = font.pointSizeF() > 0;
    const qreal full = inPoints ? font.pointSizeF() : qreal(font.pixelSize());
    // Forty steps between the full size and nothing: fine enough that a text
    // never shrinks much more than it must.
    const qreal step = full / 40;
    for (qreal size = full - step; size >= full * smallest - step / 2; size -= step) {
        if (inPoints)
            smaller.setPointSizeF(size);
        else
            smaller.setPixelSize(std::max(1, int(size)));
        if (textWidth(smaller, text, flags) <= width)
            return smaller;
    }
    return smaller;
}

} // namespace runtime::ui
