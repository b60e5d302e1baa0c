#pragma once
// Dialog units: window and control sizes are declared in them, so a window
// keeps its proportions whatever font it is shown in. As on Windows, one
// horizontal unit is a quarter of the font's average character width and one
// vertical unit an eighth of its height.

#include <QRect>
#include <QSize>

#include "runtime/ui/control.h"

class QFont;
class QFontMetrics;

namespace runtime::ui {

// The font's base units in pixels: average width of the Latin letters
// (rounded), and the character height.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
    bool operator==(const DialogBaseUnits&) const = default;
};

DialogBaseUnits baseUnitsOf(const QFontMetrics& metrics);
DialogBaseUnits baseUnitsOf(const QFont& font);

// value * numerator / denominator, rounded half away from zero.
int mulDiv(int value, int numerator, int denominator);

int dialogXToPixels(int dialogX, DialogBaseUnits units);
int dialogYToPixels(int dialogY, DialogBaseUnits units);
int pixelsToDialogX(int pixels, DialogBaseUnits units);
int pixelsToDialogY(int pixels, DialogBaseUnits units);

QRect dialogToPixels(const DialogRect& rect, DialogBaseUnits units);
QSize dialogToPixels(int width, int height, DialogBaseUnits units);
DialogRect pixelsToDialog(const QRect& rect, DialogBaseUnits units);

} // namespace runtime::ui
