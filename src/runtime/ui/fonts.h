#pragma once
// The fonts controls are shown in.
//
// A declared Windows face is shown in its installed stand-in of the same
// metrics (runtime/text/fontfaces.h), so a text takes about the width its
// control was declared for. Where a text still does not fit its control, the
// control draws it in a smaller size of its font, down to SmallestTextScale
// of the size, which people still read; a value wider even then is cut with
// "…" and shown whole as its tooltip, while a caption is given the room it
// needs.

#include <QFont>
#include <QString>

#include "runtime/ui/control.h"

namespace runtime::ui {

inline constexpr qreal SmallestTextScale = 0.8;

// The face and size of the system's dialog font, which a window that
// declares no font of its own is shown in.
inline constexpr const char* DialogFontFace = "MS Sans Serif";
inline constexpr int DialogFontSize = 8;

// `base` with the declared face (through its stand-in), size and style;
// what the declaration leaves open stays as in `base`.
QFont declaredFont(const QFont& base, const FontDecl& decl);

// The width of a one-line text in `font`, in pixels, rounded up. `flags`:
// Qt::TextShowMnemonic where "&" marks a hot key and is not drawn.
int textWidth(const QFont& font, const QString& text, int flags = 0);

// `font`, or the largest smaller size of it, down to `smallest` of its size,
// in which `text` fits `width` pixels.
QFont fittingFont(const QFont& font, const QString& text, int width, int flags = 0,
                  qreal smallest = SmallestTextScale);

// `text` as it is drawn in `font` within `width` pixels: whole where it fits,
// else its beginning followed by "…".
QString cutToWidth(const QFont& font, const QString& text, int width);

// Window managers title a window of their own in a font of their own,
// commonly a bold face of about twelve points, beside an icon and up to three
// buttons: the font, and the width the bar keeps for all but the title.
QFont windowManagerTitleFont();
int windowManagerTitleFurniture(const QFont& font);
// How wide a window of its own must be for the window manager to show
// `title` whole.
int windowManagerTitleWidth(const QString& title);

} // namespace runtime::ui
