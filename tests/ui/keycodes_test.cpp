/*
 * Pins the runtime's numeric key codes: how a Qt key with modifiers maps to a code, both directly
 * and through a QKeyEvent, how each code maps back to a key press with the text it types, the
 * named constants, mouse button codes and readable names. The expectations share one scheme of a
 * base code with modifier bits above it: F1 is 0x70 and Shift+F1 0x170, and Ctrl+Enter is 0x20D.
 */
#include "runtime/ui/keycodes.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace runtime::ui;

namespace {

struct KeyCase {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    int code;
};

// Backtab gives Shift+Tab's 0x109 whether or not Shift is reported, keypad digits and minus get
// codes of their own (keypad 5 is 0x65, main-row minus 0xBD), and modifier keys pressed alone give
// 0, as unknown keys do.
const KeyCase keyCases[] = {
    {Qt::Key_Backspace, Qt::NoModifier, 0x08},
    {Qt::Key_Space, Qt::NoModifier, 0x20},
    {Qt::Key_Insert, Qt::NoModifier, 0x2D},
    {Qt::Key_Delete, Qt::NoModifier, 0x2E},
    {Qt::Key_F1, Qt::NoModifier, 0x70},
    {Qt::Key_F12, Qt::NoModifier, 0x7B},
    {Qt::Key_Return, Qt::ControlModifier, 0x20D},
    {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, 0x20D}, // keypad Enter is Enter
    {Qt::Key_Apostrophe, Qt::ControlModifier, 0x2DE},
    {Qt::Key_Adiaeresis, Qt::ControlModifier, 0x2DE}, // the same key on a German keyboard
    {Qt::Key_A, Qt::NoModifier, 0x41},
    {Qt::Key_Z, Qt::ShiftModifier, 0x15A},
    {Qt::Key_M, Qt::ControlModifier | Qt::AltModifier, 0x64D},
    {Qt::Key_0, Qt::NoModifier, 0x30},
    {Qt::Key_9, Qt::NoModifier, 0x39},
    {Qt::Key_5, Qt::KeypadModifier, 0x65},
    {Qt::Key_Minus, Qt::KeypadModifier, 0x6D},
    {Qt::Key_Minus, Qt::NoModifier, 0xBD},
    {Qt::Key_Escape, Qt::NoModifier, 0x1B},
    {Qt::Key_Tab, Qt::NoModifier, 0x09},
    {Qt::Key_Backtab, Qt::ShiftModifier, 0x109},
    {Qt::Key_Backtab, Qt::NoModifier, 0x109},
    {Qt::Key_PageDown, Qt::ControlModifier, 0x222},
    {Qt::Key_Home, Qt::NoModifier, 0x24},
    {Qt::Key_Down, Qt::ShiftModifier, 0x128},
    // Keys the runtime does not number.
    {Qt::Key_Shift, Qt::ShiftModifier, 0},
    {Qt::Key_Control, Qt::ControlModifier, 0},
    {Qt::Key_unknown, Qt::NoModifier, 0},
};

} // namespace

TEST(KeyCodes, FromQtKeys)
{
    for (const auto& c : keyCases) {
        EXPECT_EQ(keyCodeFromQt(c.qtKey, c.modifiers), c.code)
            << "Qt key 0x" << std::hex << c.qtKey << " modifiers 0x" << c.modifiers.toInt();
        // The same cases go through a built key event, so the event path must read key and
        // modifiers exactly as the direct call does.
        const QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers);
        EXPECT_EQ(keyCodeFromEvent(event), c.code);
    }
}

TEST(KeyCodes, NamedConstantsAgreeWithTheNumbers)
{
    EXPECT_EQ(KeyCodes::CtrlEnter, 0x20D);
    EXPECT_EQ(KeyCodes::HistoryKey, 0x2DE);
    EXPECT_EQ(KeyCodes::Insert, 0x2D);
    EXPECT_EQ(KeyCodes::Delete, 0x2E);
}

// The second argument turns the left button's 1 into 5; buttons other than left, right and middle
// give 0.
TEST(KeyCodes, MouseCodes)
{
    EXPECT_EQ(mouseCode(Qt::LeftButton, false), 1);
    EXPECT_EQ(mouseCode(Qt::RightButton, false), 2);
    EXPECT_EQ(mouseCode(Qt::LeftButton, true), 5);
    EXPECT_EQ(mouseCode(Qt::MiddleButton, false), 3);
    EXPECT_EQ(mouseCode(Qt::BackButton, false), 0);
}

TEST(KeyCodes, CodesGoBackToTheKeyThatGivesThem)
{
    // Every code a key press produces must survive the way back (PRESSKEY).
    for (int code : {0x08, 0x20, 0x2D, 0x2E, 0x70, 0x87, 0x20D, 0x2DE, 0x41, 0x15A, 0x64D, 0x39, 0x65, 0x6D,
                     0xBD, 0x1B, 0x109, 0x222, 0x24, 0x128, 0xBA, 0xE2}) {
        // An empty result means no key gives the code; otherwise keyCodeFromQt must turn the
        // returned key and modifiers back into the same code.
        const auto press = qtKeyFromCode(code);
        ASSERT_TRUE(press) << std::hex << code;
        EXPECT_EQ(keyCodeFromQt(press->key, press->modifiers), code) << std::hex << code;
    }
    EXPECT_FALSE(qtKeyFromCode(0x07));    // no key has this code
    // 0x41 alone is a key, so the refusal comes only from the extra high bit.
    EXPECT_FALSE(qtKeyFromCode(0x1041));  // unknown modifier bit
}

TEST(KeyCodes, TypedTextOfAKey)
{
    struct Case {
        int code;
        const char* text;
    };
    // Letters type lower case unless Shift is set (0x41 types a, 0x141 types A); Ctrl combinations
    // and F1 type nothing, and the code Ctrl shares with apostrophe and Ä types ä without Ctrl.
    const Case cases[] = {{0x41, "a"},  {0x141, "A"}, {0x241, ""},  {0x35, "5"},   {0x20, " "},
                          {0xDE, "ä"}, {0x2DE, ""},  {0x68, "8"},  {0x0D, "\r"}, {0x70, ""}};
    for (const auto& c : cases) {
        const auto press = qtKeyFromCode(c.code);
        ASSERT_TRUE(press);
        EXPECT_EQ(press->text.toStdString(), c.text) << std::hex << c.code;
    }
}

TEST(KeyCodes, Names)
{
    EXPECT_EQ(keyCodeName(0x20D).toStdString(), "Ctrl+Enter");
    EXPECT_EQ(keyCodeName(0x2DE).toStdString(), "Ctrl+Ä");
    EXPECT_EQ(keyCodeName(0x170).toStdString(), "Shift+F1");
    EXPECT_EQ(keyCodeName(0x41).toStdString(), "A");
    EXPECT_EQ(keyCodeName(0x6B).toStdString(), "Num +");
    // A code with no name falls back to its hex form.
    EXPECT_EQ(keyCodeName(0x07).toStdString(), "0x07");
}
