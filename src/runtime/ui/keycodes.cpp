/*
 * Translates between Qt key presses and the program's key codes in both directions, and names
 * codes for display. keyCodeFromQt first tries fixed ranges (letters, digits, function keys), then
 * the two tables, with the keypad table only when Qt reports the keypad modifier, and ORs in the
 * modifier bits. qtKeyFromCode and keyCodeName run the other way. Several Qt keys can share a code
 * (German and US punctuation on one key, Return and Enter), so in the reverse direction only rows
 * that carry a name are used, and a code always maps back to the same press and name.
 */
#include "runtime/ui/keycodes.h"

#include <QKeyEvent>

namespace runtime::ui {

namespace {

// A row that maps a Qt key to a code; a nullptr name marks a second Qt key for a code that another
// row names.
struct NamedKey {
    int qtKey;
    int code;
    const char* name; // nullptr: another row names this code
    // Left empty for keys that type nothing, such as the cursor keys or the dead acute.
    const char* text = nullptr; // what the key types without Ctrl and Alt
};

// Keys other than letters, digits and function keys. Punctuation follows the
// German keyboard first (the program's users), then the US one for the keys a
// German keyboard does not have, so Ctrl+' works on both: Ä and ' share 0xDE.
const NamedKey namedKeys[] = {
    {Qt::Key_Backspace, KeyCodes::Backspace, "Backspace", "\b"},
    {Qt::Key_Tab, KeyCodes::Tab, "Tab", "\t"},
    {Qt::Key_Backtab, KeyCodes::Tab, nullptr},
    {Qt::Key_Return, KeyCodes::Enter, "Enter", "\r"},
    {Qt::Key_Enter, KeyCodes::Enter, nullptr},
    {Qt::Key_Pause, KeyCodes::Pause, "Pause"},
    {Qt::Key_Escape, KeyCodes::Escape, "Esc", "\x1b"},
    {Qt::Key_Space, KeyCodes::Space, "Space", " "},
    {Qt::Key_PageUp, KeyCodes::PageUp, "PgUp"},
    {Qt::Key_PageDown, KeyCodes::PageDown, "PgDn"},
    {Qt::Key_End, KeyCodes::End, "End"},
    {Qt::Key_Home, KeyCodes::Home, "Home"},
    {Qt::Key_Left, KeyCodes::Left, "Left"},
    {Qt::Key_Up, KeyCodes::Up, "Up"},
    {Qt::Key_Right, KeyCodes::Right, "Right"},
    {Qt::Key_Down, KeyCodes::Down, "Down"},
    {Qt::Key_Print, 0x2C, "Print"},
    {Qt::Key_Insert, KeyCodes::Insert, "Insert"},
    {Qt::Key_Delete, KeyCodes::Delete, "Delete"},
    {Qt::Key_Menu, 0x5D, "Apps"},
    {Qt::Key_NumLock, 0x90, "NumLock"},
    {Qt::Key_ScrollLock, 0x91, "ScrollLock"},
    {Qt::Key_Udiaeresis, 0xBA, "Ü", "ü"},
    {Qt::Key_Semicolon, 0xBA, nullptr, ";"},
    {Qt::Key_Plus, 0xBB, "+", "+"},
    {Qt::Key_Equal, 0xBB, nullptr, "="},
    {Qt::Key_Comma, 0xBC, ",", ","},
    {Qt::Key_Minus, 0xBD, "-", "-"},
    {Qt::Key_Period, 0xBE, ".", "."},
    {Qt::Key_NumberSign, 0xBF, "#", "#"},
    {Qt::Key_Slash, 0xBF, nullptr, "/"},
    {Qt::Key_Odiaeresis, 0xC0, "Ö", "ö"},
    {Qt::Key_QuoteLeft, 0xC0, nullptr, "`"},
    {Qt::Key_ssharp, 0xDB, "ß", "ß"},
    {Qt::Key_BracketLeft, 0xDB, nullptr, "["},
    {Qt::Key_AsciiCircum, 0xDC, "^", "^"},
    {Qt::Key_Backslash, 0xDC, nullptr, "\\"},
    {Qt::Key_Dead_Acute, 0xDD, "´"},
    {Qt::Key_BracketRight, 0xDD, nullptr, "]"},
    {Qt::Key_Adiaeresis, KeyCodes::Apostrophe, "Ä", "ä"},
    {Qt::Key_Apostrophe, KeyCodes::Apostrophe, nullptr, "'"},
    {Qt::Key_Less, 0xE2, "<", "<"},
    {Qt::Key_Greater, 0xE2, nullptr, ">"},
};

// Keys of the numeric block when Qt reports them with the keypad modifier.
const NamedKey keypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A, "Num *", "*"}, {Qt::Key_Plus, 0x6B, "Num +", "+"},
    {Qt::Key_Minus, 0x6D, "Num -", "-"},    {Qt::Key_Period, 0x6E, "Num .", "."},
    {Qt::Key_Comma, 0x6E, nullptr, ","},    {Qt::Key_Slash, 0x6F, "Num /", "/"},
    {Qt::Key_Enter, KeyCodes::Enter, nullptr},
};

// F1 to F24, so codes 0x70 to 0x87 and Qt's F1 to F24 map onto each other by offset.
constexpr int FunctionKeys = 24;

// Keypad digits give Numpad0 onwards (keypad 7 gives 0x67, the top-row 7 gives 0x37). A keypad key
// missing from the keypad table falls through to the ordinary lookup. Returns 0 for any key not
// found.
int baseCode(int qtKey, bool keypad)
{
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return KeyCodes::Numpad0 + (qtKey - Qt::Key_0);
        for (const auto& key : keypadKeys)
            if (key.qtKey == qtKey)
                return key.code;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return KeyCodes::KeyA + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return KeyCodes::Key0 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + FunctionKeys)
        return KeyCodes::F1 + (qtKey - Qt::Key_F1);
    for (const auto& key : namedKeys)
        if (key.qtKey == qtKey)
            return key.code;
    return 0;
}

} // namespace

// Example: Ctrl+Return gives 0x0D | 0x200 = 0x20D. Backtab gives Tab with the Shift bit, 0x109,
// even when Qt reports no Shift.
int keyCodeFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const int base = baseCode(qtKey, modifiers.testFlag(Qt::KeypadModifier));
    // An unnumbered key stays 0 even with modifiers, so pressing a lone Ctrl never yields a bare
    // 0x200.
    if (base == 0)
        return 0;
    int code = base;
    // Qt names Shift+Tab as a key of its own and may drop the modifier with it.
    if (modifiers.testFlag(Qt::ShiftModifier) || qtKey == Qt::Key_Backtab)
        code |= KeyCodes::Shift;
    if (modifiers.testFlag(Qt::ControlModifier))
        code |= KeyCodes::Ctrl;
    if (modifiers.testFlag(Qt::AltModifier))
        code |= KeyCodes::Alt;
    return code;
}

int keyCodeFromEvent(const QKeyEvent& event)
{
    return keyCodeFromQt(event.key(), event.modifiers());
}

// Left, right and middle give 1, 2 and 3, and a double click adds 4 (5, 6, 7); any other button
// gives 0, double clicked or not.
int mouseCode(Qt::MouseButton button, bool doubleClick)
{
    int code = 0;
    switch (button) {
    case Qt::LeftButton: code = KeyCodes::MouseLeft; break;
    case Qt::RightButton: code = KeyCodes::MouseRight; break;
    case Qt::MiddleButton: code = KeyCodes::MouseCenter; break;
    default: return 0;
    }
    return doubleClick ? code + 4 : code;
}

std::optional<QtKeyPress> qtKeyFromCode(int code)
{
    // Any bit above the low byte other than the three modifier bits has no key, so such a code
    // gives no press.
    if (code & ~(KeyCodes::ModifierMask | 0xFF))
        return std::nullopt;
    const int base = code & 0xFF;
    QtKeyPress press;
    if (code & KeyCodes::Shift)
        press.modifiers |= Qt::ShiftModifier;
    if (code & KeyCodes::Ctrl)
        press.modifiers |= Qt::ControlModifier;
    if (code & KeyCodes::Alt)
        press.modifiers |= Qt::AltModifier;
    const bool shifted = code & KeyCodes::Shift;
    // A press with Ctrl or Alt types no character, so text is set only for plain presses.
    const bool plain = !(code & (KeyCodes::Ctrl | KeyCodes::Alt));

    if (base >= KeyCodes::KeyA && base <= KeyCodes::KeyA + 25) {
        press.key = Qt::Key_A + (base - KeyCodes::KeyA);
        // A shifted letter types its capital: 0x141 gives Key_A with text "A".
        if (plain)
            press.text = QChar(char((shifted ? 'A' : 'a') + (base - KeyCodes::KeyA)));
    } else if (base >= KeyCodes::Key0 && base <= KeyCodes::Key0 + 9) {
        press.key = Qt::Key_0 + (base - KeyCodes::Key0);
        // A shifted digit types a layout-dependent symbol, so it gets no text.
        if (plain && !shifted)
            press.text = QChar(char('0' + (base - KeyCodes::Key0)));
    } else if (base >= KeyCodes::Numpad0 && base <= KeyCodes::Numpad0 + 9) {
        press.key = Qt::Key_0 + (base - KeyCodes::Numpad0);
        // Numpad codes map back to Qt's digit keys with the keypad modifier, which baseCode reads
        // to tell them from the top row.
        press.modifiers |= Qt::KeypadModifier;
        if (plain)
            press.text = QChar(char('0' + (base - KeyCodes::Numpad0)));
    } else if (base >= KeyCodes::F1 && base < KeyCodes::F1 + FunctionKeys) {
        press.key = Qt::Key_F1 + (base - KeyCodes::F1);
    } else {
        const NamedKey* found = nullptr;
        // Keypad rows are tried first so that, for example, 0x6A becomes the keypad "*"; Enter is
        // left to the main table, which gives Key_Return.
        for (const auto& key : keypadKeys)
            if (key.code == base && key.name && key.code != KeyCodes::Enter) {
                found = &key;
                press.modifiers |= Qt::KeypadModifier;
                break;
            }
        if (!found)
            for (const auto& key : namedKeys)
                if (key.code == base && key.name) {
                    found = &key;
                    break;
                }
        if (!found)
            return std::nullopt;
        press.key = found->qtKey;
        // Shifted punctuation types a layout-dependent character and gets no text, except Space,
        // which types a space either way. Example: 0x2DE gives Key_Adiaeresis with Ctrl and no
        // text.
        if (plain && !shifted && found->text)
            press.text = QString::fromUtf8(found->text);
        else if (plain && shifted && base == KeyCodes::Space)
            press.text = QStringLiteral(" ");
    }
    return press;
}

// Modifiers come first, always in the order Ctrl, Alt, Shift, whatever the code's bits: 0x30D
// gives "Ctrl+Shift+Enter".
QString keyCodeName(int code)
{
    QString name;
    if (code & KeyCodes::Ctrl)
        name += QStringLiteral("Ctrl+");
    if (code & KeyCodes::Alt)
        name += QStringLiteral("Alt+");
    if (code & KeyCodes::Shift)
        name += QStringLiteral("Shift+");
    const int base = code & 0xFF;
    if (base >= KeyCodes::KeyA && base <= KeyCodes::KeyA + 25)
        return name + QChar(char(base));
    if (base >= KeyCodes::Key0 && base <= KeyCodes::Key0 + 9)
        return name + QChar(char(base));
    if (base >= KeyCodes::Numpad0 && base <= KeyCodes::Numpad0 + 9)
        return name + QStringLiteral("Num ") + QChar(char('0' + base - KeyCodes::Numpad0));
    if (base >= KeyCodes::F1 && base < KeyCodes::F1 + FunctionKeys)
        return name + QStringLiteral("F%1").arg(base - KeyCodes::F1 + 1);
    for (const auto& key : keypadKeys)
        if (key.code == base && key.name && key.code != KeyCodes::Enter)
            return name + QString::fromUtf8(key.name);
    for (const auto& key : namedKeys)
        if (key.code == base && key.name)
            return name + QString::fromUtf8(key.name);
    // A code with no name is shown in hex: arg gives "0x0c" for 0x0C, toUpper makes it "0X0C" and
    // the replace restores the lower-case prefix, giving "0x0C". Only this part is upper-cased,
    // not the modifier prefix.
    return name + QStringLiteral("0x%1").arg(base, 2, 16, QChar('0')).toUpper().replace(QStringLiteral("0X"), QStringLiteral("0x"));
}

} // namespace runtime::ui
