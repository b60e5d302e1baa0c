/*
 * Resolves the icon, picture and cursor names that windows declare into Qt icons and cursors. A
 * declared name is first normalised (folder, leading "~", extension and case dropped), or, in its
 * four-byte system form, mapped to a stock key, and then looked up in the table below. iconFor
 * asks the icon theme for the row's theme name and otherwise draws a tile with the row's symbol
 * and colour; an unknown name gets a grey tile with its first letter. Rows marked unlit become
 * their disabled pictures on either path. Cursors take a path of their own, from system cursor
 * numbers or a few names to Qt cursor shapes.
 */
#include "runtime/ui/icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

namespace runtime::ui {

namespace {

// Every icon name the windows declare, and the stock pictures the forms use
// without a declared name (the save tick, the cancel cross, the calendar's
// month buttons, the print dialog's buttons). Every theme name is one the
// program's theme has; every symbol is one the tile's bold font has.
const IconInfo icons[] = {
    {"address3", "x-office-address-book", "\u2709", qRgb(0x2e, 0x6d, 0xb4)},
    {"birthd1", "x-office-calendar", "\u2605", qRgb(0xc0, 0x39, 0x2b)},
    {"category", "folder", "\u25a4", qRgb(0x8e, 0x44, 0xad)},
    {"clear", "edit-clear", "\u232b", qRgb(0x7f, 0x8c, 0x8d)},
    {"cube1", "document-properties", "\u25a3", qRgb(0x16, 0xa0, 0x85)},
    {"delete", "edit-delete", "\u2716", qRgb(0xc0, 0x39, 0x2b)},
    {"edit", "accessories-text-editor", "\u270e", qRgb(0x29, 0x80, 0xb9)},
    {"exit2", "application-exit", "\u23cf", qRgb(0xa9, 0x32, 0x26)},
    {"exit3", "window-close", "\u2192", qRgb(0xa9, 0x32, 0x26)},
    {"exp", "emblem-default", "\u2714", qRgb(0x1e, 0x84, 0x49)},
    {"fax2", "printer", "\u260f", qRgb(0x5d, 0x6d, 0x7e)},
    {"files5", "folder", "\u2302", qRgb(0xd6, 0x8a, 0x10)},
    {"find", "edit-find", "\u26b2", qRgb(0x29, 0x80, 0xb9)},
    {"globe6", "applications-internet", "\u25ce", qRgb(0x21, 0x61, 0x8c)},
    {"home1", "go-home", "\u2302", qRgb(0x11, 0x78, 0x64)},
    {"info", "dialog-information", "i", qRgb(0x29, 0x80, 0xb9)},
    {"insert", "list-add", "+", qRgb(0x1e, 0x84, 0x49)},
    {"internet", "applications-internet", "\u25ce", qRgb(0x29, 0x80, 0xb9)},
    {"key", "dialog-password", "\u26b7", qRgb(0xb7, 0x95, 0x0b)},
    {"last", "go-last", "\u21e5", qRgb(0x5d, 0x6d, 0x7e)},
    {"mail4", "mail-message-new", "@", qRgb(0x29, 0x80, 0xb9)},
    {"man1", "system-users", "\u263a", qRgb(0x6c, 0x34, 0x83)},
    {"mark2", "emblem-important", "!", qRgb(0xc0, 0x39, 0x2b)},
    {"memo", "accessories-text-editor", "\u2261", qRgb(0xb7, 0x95, 0x0b)},
    {"network", "folder-download", "\u2b07", qRgb(0x21, 0x61, 0x8c)},
    {"network3", "network-server", "K", qRgb(0x1a, 0x52, 0x76)},
    {"next", "go-next", "\u25b6", qRgb(0x5d, 0x6d, 0x7e)},
    // The category filter's lamp: lit while a filter is on, greyed while
    // none is (a grey square would pass for a check box).
    {"off", "media-record", "\u25cf", qRgb(0x1e, 0x84, 0x49), true},
    {"on", "media-record", "\u25cf", qRgb(0x1e, 0x84, 0x49)},
    {"pencil3", "accessories-text-editor", "\u270e", qRgb(0xca, 0x6f, 0x1e)},
    {"phone1", "call-start", "\u260e", qRgb(0x1e, 0x84, 0x49)},
    {"phone3", "call-start", "\u260e", qRgb(0x2e, 0x6d, 0xb4)},
    {"phone4", "call-start", "\u260e", qRgb(0x11, 0x78, 0x64)},
    {"print", "document-print", "\u25a4", qRgb(0x5d, 0x6d, 0x7e)},
    {"refresh", "view-refresh", "\u21bb", qRgb(0x29, 0x80, 0xb9)},
    {"select", "go-jump", "\u21b5", qRgb(0x1e, 0x84, 0x49)},
    {"shield1", "security-high", "\u2691", qRgb(0x6c, 0x34, 0x83)},
    {"trash1a", "user-trash", "\u2716", qRgb(0x7f, 0x8c, 0x8d)},
    {"vcrdown", "go-down", "\u25bc", qRgb(0x1e, 0x84, 0x49)},
    {"vcrlast", "go-last", "\u21e5", qRgb(0x5d, 0x6d, 0x7e)},
    {"vcrnext", "go-next", "\u25b6", qRgb(0x1e, 0x84, 0x49)},
    {"vcrprior", "go-previous", "\u25c0", qRgb(0xc0, 0x39, 0x2b)},
    {"vcrup", "go-up", "\u25b2", qRgb(0xc0, 0x39, 0x2b)},
    // Stock pictures.
    {"save", "document-save", "\u2714", qRgb(0x1e, 0x84, 0x49)},
    {"cancel", "process-stop", "\u2716", qRgb(0xc0, 0x39, 0x2b)},
    {"previous", "go-previous", "\u25c0", qRgb(0x5d, 0x6d, 0x7e)},
    // The calendar's month buttons: arrows dark enough to look as usable as
    // the buttons beside them (the theme's plain arrows are pale grey).
    {"monthback", "go-previous-symbolic", "\u25c0", qRgb(0x2e, 0x34, 0x36)},
    {"monthforward", "go-next-symbolic", "\u25b6", qRgb(0x2e, 0x34, 0x36)},
    {"printsetup", "document-print-preview", "\u25a6", qRgb(0x5d, 0x6d, 0x7e)},
    {"person", "system-users", "\u263a", qRgb(0x6c, 0x34, 0x83)},
    {"exclamation", "dialog-warning", "!", qRgb(0xd4, 0xac, 0x0d)},
    {"question", "dialog-question", "?", qRgb(0x29, 0x80, 0xb9)},
    // The print preview's toolbar. The program's theme has no grid of pages:
    // that one is drawn unless the desktop's theme has it.
    {"zoom", "zoom-in", "+", qRgb(0x29, 0x80, 0xb9)},
    {"jump", "go-jump", "#", qRgb(0x5d, 0x6d, 0x7e)},
    {"first", "go-first", "\u21e4", qRgb(0x5d, 0x6d, 0x7e)},
    {"grid", "view-grid", "\u25a6", qRgb(0x5d, 0x6d, 0x7e)},
    {"pagemarked", "emblem-default", "\u2714", qRgb(0x1e, 0x84, 0x49)},
    {"pageunmarked", "document-new", "\u25a1", qRgb(0x95, 0xa5, 0xa6)},
};

// Draws a rounded square in `colour`, inset by a sixteenth of the size and outlined in a darker
// shade, with `symbol` centred in white. For size 16: margin 1, corner radius about 2.7, outline 1
// (16/24 is below the floor of 1) and a 10-pixel symbol (16*5/8). For size 48: margin 3, radius 8,
// outline 2 and a 30-pixel symbol.
QPixmap drawTile(const QString& symbol, QColor colour, int size)
{
    QPixmap pixmap(size, size);
    // The pixmap starts transparent so the corners outside the rounded tile show whatever lies
    // behind the icon.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal margin = size / 16.0;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin), size / 6.0, size / 6.0);
    painter.fillPath(tile, colour);
    painter.setPen(QPen(colour.darker(140), qMax(1.0, size / 24.0)));
    painter.drawPath(tile);
    // The 6-pixel floor keeps the symbol drawable on tiny tiles: size 8 would give 5 pixels.
    painter.setFont(fallbackSymbolFont(qMax(6, size * 5 / 8)));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, symbol);
    return pixmap;
}

// FF 01 nn 7F names the system icon 0x7F00 + nn - 1.
const char* systemIconKey(std::string_view declared)
{
    // Only exactly four bytes with FF, 01 and 7F in the first, second and fourth place count;
    // anything else returns nullptr and is treated as an ordinary name. The bytes are compared as
    // unsigned so FF matches.
    if (declared.size() != 4 || static_cast<unsigned char>(declared[0]) != 0xFF || declared[1] != 0x01
        || declared[3] != 0x7F)
        return nullptr;
    // Example: nn = 3 gives 0x7F00 + 3 - 1 = 0x7F02, the "question" row. Every other number falls
    // to "info", so a well-formed system form never yields nullptr and always names a row that is
    // in the table.
    switch (0x7F00 + static_cast<unsigned char>(declared[2]) - 1) {
    case 0x7F01: return "cancel";      // hand (stop)
    case 0x7F02: return "question";
    case 0x7F03: return "exclamation";
    case 0x7F04: return "info";        // asterisk (information)
    default: return "info";
    }
}

} // namespace

QFont fallbackSymbolFont(int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

// Adds every generic data "icons" folder that is not already on Qt's search path in front of it.
// It then makes the program's theme the fallback for any theme, and the theme itself when the
// desktop names none or only hicolor.
void useProgramIconTheme()
{
    // Without a desktop's platform theme (offscreen) Qt looks in no system
    // folder at all: the freedesktop places come first then.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                   QStandardPaths::LocateDirectory))
        if (!paths.contains(folder))
            paths.prepend(folder);
    QIcon::setThemeSearchPaths(paths);
    // The fallback theme is asked for any name the current theme lacks, so a desktop theme missing
    // one icon still gets it from the program's theme.
    QIcon::setFallbackThemeName(QLatin1String(ProgramIconTheme));
    const QString desktop = QIcon::themeName();
    // hicolor is the freedesktop base theme, which names no look of its own, so it is treated like
    // no theme at all.
    if (desktop.isEmpty() || desktop == QLatin1String("hicolor"))
        QIcon::setThemeName(QLatin1String(ProgramIconTheme));
}

// The span covers the static table, so the rows and their strings stay valid for the whole run.
std::span<const IconInfo> iconTable()
{
    return icons;
}

// Example: "C:\ICONS\EXIT2.ICO" keeps "EXIT2.ICO" after the last backslash, loses ".ICO" and
// becomes "exit2"; "~exp.ico" loses its tildes, then its extension, and becomes "exp".
QString normalisedIconName(std::string_view declared)
{
    // The system form is tested first, because its bytes are not a name and must not pass through
    // the text steps.
    if (const char* system = systemIconKey(declared))
        return QLatin1String(system);
    QString name = QString::fromUtf8(declared.data(), qsizetype(declared.size())).trimmed();
    // Both separators are searched and the later one wins, so mixed paths such as "a/b\c.ico" keep
    // only "c".
    const qsizetype slash = qMax(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    while (name.startsWith(u'~'))
        name.remove(0, 1);
    // The dot must be past the first character, so a name made only of a dot and letters, such as
    // ".ico", stays whole.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    return name.toLower();
}

// A linear search by the normalised key; the keys in the table are unique, so at most one row
// matches. The pointer points into the static table.
const IconInfo* findIcon(std::string_view declared)
{
    const QString key = normalisedIconName(declared);
    for (const auto& info : icons)
        if (key == QLatin1String(info.key))
            return &info;
    return nullptr;
}

// An unknown name shows its first letter in upper case on a neutral grey tile ("Smile.ico" gives
// "S"); an empty normalised name shows "?".
QPixmap fallbackPixmap(std::string_view declared, int size)
{
    if (const IconInfo* info = findIcon(declared))
        return drawTile(QString::fromUtf8(info->symbol), QColor(info->colour), size);
    const QString key = normalisedIconName(declared);
    return drawTile(key.isEmpty() ? QStringLiteral("?") : key.left(1).toUpper(), QColor(0x7f, 0x8c, 0x8d), size);
}

namespace {
// The icon's pictures as it shows them disabled.
QIcon unlit(const QIcon& icon)
{
    // Copies the disabled-mode picture at each of the four sizes, so the greyed look is shown in
    // the normal state as well.
    QIcon greyed;
    for (int size : {16, 24, 32, 48})
        greyed.addPixmap(icon.pixmap(size, size, QIcon::Disabled));
    return greyed;
}
} // namespace

// An empty name gives a null icon here, so the "?" tile is reached only through fallbackPixmap
// directly.
QIcon fallbackIcon(std::string_view declared)
{
    if (normalisedIconName(declared).isEmpty())
        return {};
    QIcon icon;
    // Four sizes are drawn so Qt can pick the nearest one for a toolbar, a button or a list
    // without scaling a single picture.
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(fallbackPixmap(declared, size));
    const IconInfo* info = findIcon(declared);
    return info && info->unlit ? unlit(icon) : icon;
}

QIcon iconFor(std::string_view declared)
{
    if (normalisedIconName(declared).isEmpty())
        return {};
    const IconInfo* info = findIcon(declared);
    // hasThemeIcon is checked first so that a theme name no searched theme has falls back to the
    // drawn tile instead of giving an empty icon.
    if (info && QIcon::hasThemeIcon(QLatin1String(info->themeName))) {
        const QIcon icon = QIcon::fromTheme(QLatin1String(info->themeName));
        return info->unlit ? unlit(icon) : icon;
    }
    return fallbackIcon(declared);
}

QCursor waitCursor()
{
    return QCursor(Qt::WaitCursor);
}

// Numbers not listed, including 0x7F00 itself, give the plain arrow.
QCursor systemCursor(int systemId)
{
    // The system cursor numbers 0x7F00 and up.
    switch (systemId) {
    case 0x7F01: return QCursor(Qt::IBeamCursor);
    case 0x7F02: return waitCursor();
    case 0x7F03: return QCursor(Qt::CrossCursor);
    case 0x7F04: return QCursor(Qt::UpArrowCursor);
    case 0x7F82: return QCursor(Qt::SizeFDiagCursor);
    case 0x7F83: return QCursor(Qt::SizeBDiagCursor);
    case 0x7F84: return QCursor(Qt::SizeHorCursor);
    case 0x7F85: return QCursor(Qt::SizeVerCursor);
    case 0x7F86: return QCursor(Qt::SizeAllCursor);
    case 0x7F88: return QCursor(Qt::ForbiddenCursor);
    case 0x7F89: return QCursor(Qt::PointingHandCursor);
    case 0x7F8A: return QCursor(Qt::BusyCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}

QCursor cursorFor(std::string_view declared)
{
    // FF 01 nn 7F: the system cursor 0x7F00 + nn - 1.
    if (declared.size() == 4 && static_cast<unsigned char>(declared[0]) == 0xFF && declared[1] == 0x01
        && declared[3] == 0x7F)
        return systemCursor(0x7F00 + static_cast<unsigned char>(declared[2]) - 1);
    // Only two names have a cursor of their own; every other name, the empty one included, gives
    // the arrow.
    const QString key = normalisedIconName(declared);
    if (key == QLatin1String("airplane"))
        return QCursor(Qt::PointingHandCursor);
    if (key == QLatin1String("wait"))
        return waitCursor();
    return QCursor(Qt::ArrowCursor);
}

} // namespace runtime::ui
