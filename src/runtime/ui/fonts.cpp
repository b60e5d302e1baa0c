#include "runtime/ui/fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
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
    if (text.isEmpty())
        return font;
    // Lists repaint the same cells over and over: each answer is kept (all
    // windows run on the one thread of the window system).
    static QHash<QString, QFont> answers;
    const QString key = font.key() + QChar(1) + text + QChar(1) + QString::number(width) + QChar(1)
                        + QString::number(flags) + QChar(1) + QString::number(smallest);
    if (const auto found = answers.constFind(key); found != answers.constEnd())
        return *found;
    if (answers.size() > 4096)
        answers.clear();
    const int needed = textWidth(font, text, flags);
    if (needed <= width)
        return answers[key] = font;

    QFont smaller = font;
    const bool inPoints = font.pointSizeF() > 0;
    const qreal full = inPoints ? font.pointSizeF() : qreal(font.pixelSize());
    const auto setSize = [&](qreal size) {
        if (inPoints)
            smaller.setPointSizeF(size);
        else
            smaller.setPixelSize(std::max(1, int(size)));
    };
    // Forty steps between the full size and nothing: fine enough that a text
    // never shrinks much more than it must. Text grows about in proportion
    // with its size: the steps start just above where that says it fits.
    const qreal step = full / 40;
    const qreal lowest = full * smallest - step / 2;
    qreal size = std::min(full - step, std::floor(full * width / needed / step + 1) * step);
    for (; size >= lowest; size -= step) {
        setSize(size);
        if (textWidth(smaller, text, flags) <= width)
            return answers[key] = smaller;
    }
    setSize(full * smallest);
    return answers[key] = smaller;
}

QString cutToWidth(const QFont& font, const QString& text, int width)
{
    if (textWidth(font, text) <= width)
        return text;
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, width));
}

QFont windowManagerTitleFont()
{
    QFont font = QApplication::font();
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

int windowManagerTitleFurniture(const QFont& font)
{
    // An icon and three buttons, each about as wide as the bar is high, with
    // borders and padding around them: room for four such places is kept
    // whatever buttons the window has.
    return 4 * (QFontMetrics(font).height() + 8);
}

int windowManagerTitleWidth(const QString& title)
{
    const QFont font = windowManagerTitleFont();
    return textWidth(font, title) + windowManagerTitleFurniture(font);
}

} // namespace runtime::ui
