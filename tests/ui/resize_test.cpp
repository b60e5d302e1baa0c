/*
 * Checks the dialog-unit arithmetic and the resizing rules of runtime::ui against fixed numbers.
 * The conversions between dialog units and pixels use mulDiv's rounding and scale by a
 * DialogBaseUnits pair, which baseUnitsOf takes from a font. scaleRect places one rectangle for a
 * new window size according to a ResizeStrategy. AxisStretch maps positions along one axis and
 * gives the room gained to zones. ResizeService moves registered widgets as the window size
 * changes. Tests that create widgets or font metrics call ensureApplication first.
 */
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/resize.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QWidget>

#include <gtest/gtest.h>

#include "controls_fixture.h"

using namespace runtime::ui;
using controls_test::ensureApplication;

TEST(DialogUnits, RoundingAsWindowsDoes)
{
    struct Case {
        int value, numerator, denominator, result;
    };
    const Case cases[] = {{10, 6, 4, 15}, {1, 6, 4, 2}, {3, 7, 8, 3}, {-1, 6, 4, -2}, {0, 6, 4, 0},
                          {5, 13, 8, 8},  {7, 1, 2, 4}, {9, 4, 0, 0}, {-7, 1, -2, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(mulDiv(c.value, c.numerator, c.denominator), c.result)
            << c.value << "*" << c.numerator << "/" << c.denominator;
}

TEST(DialogUnits, ConvertThroughTheBaseUnits)
{
    // x and width scale by units.x/4, and y and height by units.y/8: 414*6/4 = 621, and 268*13/8 =
    // 435.5 rounds to 436.
    const DialogBaseUnits units{6, 13}; // a typical 8-point font
    EXPECT_EQ(dialogToPixels(DialogRect{4, 8, 414, 268}, units).width(), 621);
    const QRect window = dialogToPixels(DialogRect{4, 8, 414, 268}, units);
    EXPECT_EQ(window, QRect(6, 13, 621, 436));
    EXPECT_EQ(dialogToPixels(308, 240, units), QSize(462, 390));
    // Back again: the same dialog units.
    const DialogRect back = pixelsToDialog(window, units);
    EXPECT_EQ(back.x, 4);
    EXPECT_EQ(back.y, 8);
    EXPECT_EQ(back.width, 414);
    EXPECT_EQ(back.height, 268);
}

TEST(DialogUnits, BaseUnitsFollowTheFont)
{
    ensureApplication();
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(11);
    QFont large = small;
    large.setPixelSize(22);
    const DialogBaseUnits a = baseUnitsOf(small);
    const DialogBaseUnits b = baseUnitsOf(large);
    EXPECT_GT(a.x, 0);
    // The vertical unit is the font's line height; the horizontal one is checked below against the
    // mean advance of the 52 letters.
    EXPECT_EQ(a.y, QFontMetrics(small).height());
    // Twice the font gives about twice the units.
    EXPECT_NEAR(b.x, 2 * a.x, 1);
    EXPECT_NEAR(b.y, 2 * a.y, 2);
    const QFontMetrics metrics(small);
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    EXPECT_NEAR(a.x, letters / 52.0, 0.5);
}

// All cases start from 400x200. KeepHeight and MoveOnly scale the rectangle's middle and keep its
// height, and MoveOnly keeps its width too. For MoveOnly at 800x400, the middle (60,30) becomes
// (120,60), so x = 120 - 50 = 70 and y = 60 - 10 = 50. Fixed never moves.
TEST(Resize, ScaleRect)
{
    const QSize from(400, 200);
    struct Case {
        QRect original;
        QSize to;
        ResizeStrategy strategy;
        QRect expected;
    };
    const Case cases[] = {
        {{10, 20, 100, 50}, {800, 400}, ResizeStrategy::Proportional, {20, 40, 200, 100}},
        {{10, 20, 100, 50}, {200, 100}, ResizeStrategy::Proportional, {5, 10, 50, 25}},
        {{10, 20, 100, 20}, {800, 400}, ResizeStrategy::KeepHeight, {20, 50, 200, 20}},
        {{10, 20, 100, 20}, {800, 200}, ResizeStrategy::KeepHeight, {20, 20, 200, 20}},
        {{10, 20, 100, 20}, {800, 400}, ResizeStrategy::MoveOnly, {70, 50, 100, 20}},
        {{10, 20, 100, 20}, {800, 400}, ResizeStrategy::Fixed, {10, 20, 100, 20}},
        {{10, 20, 100, 20}, {400, 200}, ResizeStrategy::Proportional, {10, 20, 100, 20}},
        // A degenerate original size leaves everything where it is.
        {{10, 20, 100, 20}, {800, 400}, ResizeStrategy::Proportional, {10, 20, 100, 20}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // Only the last case measures from a 0x0 original size.
        const QSize origin = i + 1 == std::size(cases) ? QSize(0, 0) : from;
        EXPECT_EQ(scaleRect(c.original, origin, c.to, c.strategy), c.expected) << "case " << i;
    }
}

// The room gained goes into the zones in proportion to their lengths; points before a zone keep
// their place and points after it shift. Zones {10,20} and {50,80} are 40 long and gain 60, so
// each grows by 2.5: 20 maps to 35, 50 to 65 and 80 to 140. If the zones would shrink below a
// quarter of their length, the whole span scales instead.
TEST(Resize, AStretchedAxisGivesTheRoomToItsZones)
{
    struct Case {
        const char* what;
        int fromStart, fromEnd, toStart, toEnd;
        std::vector<std::pair<int, int>> zones;
        std::vector<std::pair<int, int>> mapped; // original position, new position
    };
    const Case cases[] = {
        {"no zone: in proportion", 0, 100, 0, 200, {}, {{0, 0}, {25, 50}, {100, 200}}},
        {"one zone takes all the room", 0, 100, 0, 200, {{10, 60}}, {{5, 5}, {10, 10}, {35, 85}, {60, 160}, {80, 180}}},
        {"two zones share it by their lengths", 0, 100, 0, 160, {{10, 20}, {50, 80}},
         {{10, 10}, {20, 35}, {50, 65}, {80, 140}, {90, 150}}},
        {"overlapping zones count once", 0, 100, 0, 150, {{10, 40}, {30, 60}}, {{10, 10}, {60, 110}, {70, 120}}},
        {"zones clipped to the span", 20, 120, 40, 240, {{0, 70}}, {{20, 40}, {70, 190}, {120, 240}}},
        {"shrinking the zones below a quarter scales everything", 0, 100, 0, 60, {{10, 50}},
         {{10, 6}, {50, 30}, {100, 60}}},
        {"outside the span: moved with its nearer end", 0, 100, 10, 210, {{0, 100}}, {{-5, 5}, {110, 220}}},
    };
    for (const auto& c : cases) {
        const AxisStretch stretch(c.fromStart, c.fromEnd, c.toStart, c.toEnd, c.zones);
        for (const auto& [original, expected] : c.mapped) {
            EXPECT_EQ(stretch.map(original), expected) << c.what << ": " << original;
            EXPECT_EQ(stretch.unmap(expected), original) << c.what << ": back from " << expected;
        }
    }
}

TEST(Resize, NeighboursStayTogetherAndNothingDrifts)
{
    // Two controls side by side keep touching at odd scales.
    const QSize from(300, 100);
    // At most widths the shared edge at 101 falls between pixels, so both rectangles must round it
    // to the same place, and the right one must end exactly at the width.
    const QRect left(0, 0, 101, 50), right(101, 0, 199, 50);
    for (int width : {301, 333, 450, 517, 299, 160}) {
        const QRect a = scaleRect(left, from, {width, 100}, ResizeStrategy::Proportional);
        const QRect b = scaleRect(right, from, {width, 100}, ResizeStrategy::Proportional);
        EXPECT_EQ(a.x() + a.width(), b.x()) << width;
        EXPECT_EQ(b.x() + b.width(), width) << width;
    }

    ensureApplication();
    QWidget window;
    window.resize(300, 100);
    auto* list = new QWidget(&window);
    list->setGeometry(30, 10, 240, 60);
    auto* button = new QWidget(&window);
    button->setGeometry(30, 75, 60, 20);
    ResizeService service;
    service.setOriginalSize({300, 100});
    service.registerControl(1, list, ControlKind::List);
    service.registerControl(2, button, ControlKind::Button);
    // Many sizes, then the original again: exactly the declared places.
    for (int step = 0; step < 20; ++step)
        service.resized({300 + step * 37 % 211, 100 + step * 13 % 97});
    // The list takes all the room gained; the button under it keeps its
    // distance to it and to the window's left and bottom edges.
    service.resized({600, 200});
    EXPECT_EQ(list->geometry(), QRect(30, 10, 540, 160));
    // The button's span 30..90 lies inside the list's 30..270, which grows by 540/240 = 2.25, so
    // its right edge goes to 30 + 60*2.25 = 165. Because it lies below the list, it shifts down by
    // the whole 100.
    EXPECT_EQ(button->geometry(), QRect(30, 175, 135, 20));
    service.resized({300, 100});
    EXPECT_EQ(list->geometry(), QRect(30, 10, 240, 60));
    EXPECT_EQ(button->geometry(), QRect(30, 75, 60, 20));

    // The program moves the button while the window is large: that place is its new original.
    service.resized({600, 200});
    button->setGeometry(300, 160, 120, 20);
    // The new place is mapped back through the current stretch. x 300 returns to 30 + 270/2.25 =
    // 150, and the middle y 170, the list's bottom at this size, returns to 70, so y is 60.
    service.controlMoved(2, {600, 200});
    service.resized({300, 100});
    EXPECT_EQ(button->geometry(), QRect(150, 60, 53, 20));

    // A control that was destroyed is skipped, and no longer takes the room.
    delete list;
    service.resized({450, 150});
    // Without the list, the button's place (150,60,53,20) scales by 1.5: x becomes 225, the width
    // about 80, and the middle y 70 becomes 105 with the height kept at 20, so y is 95. An
    // unregistered number gives an invalid rectangle.
    EXPECT_EQ(service.placement(2, {450, 150}), QRect(225, 95, 80, 20));
    EXPECT_FALSE(service.placement(7, {450, 150}).isValid());
}
