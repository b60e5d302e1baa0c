#pragma once
// Key codes as the program sees them: Windows virtual-key codes in the low
// byte with modifier bits above (Shift 0x100, Ctrl 0x200, Alt 0x400), so
// Ctrl+Enter is 0x20D and the history key Ctrl+' is 0x2DE. Mouse buttons
// have codes of their own below every key code that has a meaning here.
//
// Qt keys are layout-independent names; the mapping uses them, never the
// native scan codes, so a test can build the event a key press would give.

#include <Qt>
#include <QString>

#include <optional>

class QKeyEvent;

namespace runtime::ui {

namespace KeyCodes {
// Modifier bits.
constexpr int Shift = 0x100;
constexpr int Ctrl = 0x200;
constexpr int Alt = 0x400;
constexpr int ModifierMask = Shift | Ctrl | Alt;

// Mouse codes.
constexpr int MouseLeft = 1;
constexpr int MouseRight = 2;
constexpr int MouseCenter = 3;
constexpr int MouseLeftDouble = 5;
constexpr int MouseRightDouble = 6;
constexpr int MouseCenterDouble = 7;

// Virtual keys used by the program and the runtime.
constexpr int Backspace = 0x08;
constexpr int Tab = 0x09;
constexpr int Enter = 0x0D;
constexpr int Pause = 0x13;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int PageUp = 0x21;
constexpr int PageDown = 0x22;
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
constexpr int Key0 = 0x30; // digits 0x30 to 0x39
constexpr int KeyA = 0x41; // letters 0x41 to 0x5A
constexpr int Numpad0 = 0x60;
constexpr int F1 = 0x70; // F1 to F24: 0x70 to 0x87
constexpr int Apostrophe = 0xDE;

constexpr int CtrlEnter = Ctrl | Enter;
constexpr int HistoryKey = Ctrl | Apostrophe; // 0x2DE
} // namespace KeyCodes

// The code of a key press; 0 for a key the runtime does not number
// (a lone modifier, a dead key).
int keyCodeFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
int keyCodeFromEvent(const QKeyEvent& event);

// The code of a mouse press: 1 left, 2 right, 3 middle; a double click adds 4.
int mouseCode(Qt::MouseButton button, bool doubleClick);

// A key press that gives `code`, for PRESSKEY and for tests.
struct QtKeyPress {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text; // the character a plain or shifted key types, empty otherwise
};
std::optional<QtKeyPress> qtKeyFromCode(int code);

// The key's name for menus and diagnostics: "Ctrl+Enter", "Shift+F1", "A".
QString keyCodeName(int code);

} // namespace runtime::ui
