#pragma once
// Icons, images and cursors named the way the windows declare them
// ("Insert.ico", "~exp.ico", "C:\ICONS\EXIT2.ICO"). Each name maps to a
// freedesktop theme icon; when the desktop's theme lacks it, a small icon is
// drawn from the same table row (a symbol on a coloured tile), so every
// declared name shows something on any desktop and offscreen.
//
// Names are matched without their folder, their leading "~", their
// extension and regardless of case.

#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <string_view>

namespace runtime::ui {

struct IconInfo {
    const char* key;       // normalised declared name
    const char* themeName; // freedesktop icon name
    const char* symbol;    // drawn on the fallback tile
    QRgb colour;           // tile colour of the fallback
};

// "C:\ICONS\EXIT2.ICO" -> "exit2", "~exp.ico" -> "exp".
QString normalisedIconName(std::string_view declared);

// The table row for a declared name, nullptr for a name not in the table.
const IconInfo* findIcon(std::string_view declared);

// The theme icon with the drawn fallback; an unknown name gives a neutral
// tile with the name's first letter, an empty name a null icon.
QIcon iconFor(std::string_view declared);
// Only the drawn fallback, so tests and screenshots look the same everywhere.
QIcon fallbackIcon(std::string_view declared);
QPixmap fallbackPixmap(std::string_view declared, int size);

// Cursors: the wait cursor, "C:\CURSOR\Airplane.cur" and the system cursors
// handed over as FF 01 nn 7F (system cursor 0x7F00 + nn - 1).
QCursor cursorFor(std::string_view declared);
QCursor systemCursor(int systemId);
QCursor waitCursor();

} // namespace runtime::ui
