#pragma once
// Icons, images and cursors named the way the windows declare them
// ("Insert.ico", "~exp.ico", "C:\ICONS\EXIT2.ICO"). Each name maps to a
// freedesktop theme icon that the program's own theme (installed with the
// program) has; the desktop's theme is asked first. Only when no theme has
// it is a small icon drawn from the same table row (a symbol on a coloured
// tile), so every declared name shows something on any desktop.
//
// Names are matched without their folder, their leading "~", their
// extension and regardless of case.

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <span>
#include <string_view>

namespace runtime::ui {

struct IconInfo {
    const char* key;       // normalised declared name
    const char* themeName; // freedesktop icon name
    const char* symbol;    // drawn on the fallback tile
    QRgb colour;           // tile colour of the fallback
    bool unlit = false;    // shown greyed, as a lamp that is off
};

// The freedesktop icon theme installed with the program; it has every theme
// name of the table.
inline constexpr const char* ProgramIconTheme = "Adwaita";

// Makes the program's theme the one asked when the desktop names none (a
// bare window manager, offscreen), and the fallback of any other. Call once
// the application object exists.
void useProgramIconTheme();

// Every row of the table, for checks over all of them.
std::span<const IconInfo> iconTable();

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
// The font the fallback's symbols are drawn in (installed with the program).
QFont fallbackSymbolFont(int pixelSize);

// Cursors: the wait cursor, "C:\CURSOR\Airplane.cur" and the system cursors
// handed over as FF 01 nn 7F (system cursor 0x7F00 + nn - 1).
QCursor cursorFor(std::string_view declared);
QCursor systemCursor(int systemId);
QCursor waitCursor();

} // namespace runtime::ui
