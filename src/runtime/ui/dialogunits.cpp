/*
 * Converts window and control geometry between dialog units and pixels for a given font:
 * baseUnitsOf measures the font's base units, mulDiv scales with rounding, and the per-axis
 * converters multiply or divide by those units over 4 horizontally and 8 vertically.
 */
#include "runtime/ui/dialogunits.h"

#include <QFont>
#include <QFontMetrics>

#include <cstdlib>

namespace runtime::ui {

DialogBaseUnits baseUnitsOf(const QFontMetrics& metrics)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Example: letters 364 pixels wide gives 364 / 26 = 14 (twice the average), then (14 + 1) / 2
    // = 7.
    const int width = metrics.horizontalAdvance(letters);
    // Average of the 52 letters, rounded to the nearest pixel.
    return {(width / 26 + 1) / 2, metrics.height()};
}

DialogBaseUnits baseUnitsOf(const QFont& font)
{
    return baseUnitsOf(QFontMetrics(font));
}

int mulDiv(int value, int numerator, int denominator)
{
    // Default DialogBaseUnits of zero therefore turn every pixel-to-dialog conversion into 0
    // rather than dividing by zero.
    if (denominator == 0)
        return 0;
    // Multiplied in long long so large pixel values times the numerator cannot overflow int.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = std::llabs(static_cast<long long>(denominator)) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    // Example: mulDiv(7, 3, 2) is (21 + 1) / 2 = 11, and mulDiv(-7, 3, 2) is -11.
    const long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(denominator));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int dialogXToPixels(int dialogX, DialogBaseUnits units)
{
    return mulDiv(dialogX, units.x, 4);
}

int dialogYToPixels(int dialogY, DialogBaseUnits units)
{
    return mulDiv(dialogY, units.y, 8);
}

int pixelsToDialogX(int pixels, DialogBaseUnits units)
{
    return mulDiv(pixels, 4, units.x);
}

int pixelsToDialogY(int pixels, DialogBaseUnits units)
{
    return mulDiv(pixels, 8, units.y);
}

QRect dialogToPixels(const DialogRect& rect, DialogBaseUnits units)
{
    return QRect(dialogXToPixels(rect.x, units), dialogYToPixels(rect.y, units), dialogXToPixels(rect.width, units),
                 dialogYToPixels(rect.height, units));
}

QSize dialogToPixels(int width, int height, DialogBaseUnits units)
{
    return QSize(dialogXToPixels(width, units), dialogYToPixels(height, units));
}

DialogRect pixelsToDialog(const QRect& rect, DialogBaseUnits units)
{
    return {pixelsToDialogX(rect.x(), units), pixelsToDialogY(rect.y(), units), pixelsToDialogX(rect.width(), units),
            pixelsToDialogY(rect.height(), units)};
}

} // namespace runtime::ui
