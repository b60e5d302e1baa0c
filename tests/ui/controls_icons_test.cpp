#include "runtime/ui/icons.h"

#include <QImage>
#include <QRawFont>

#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "controls_fixture.h"

using namespace runtime::ui;

TEST(ControlsIcons, NamesAreMatchedWithoutFolderTildeExtensionOrCase)
{
    struct Case {
        const char* declared;
        const char* key;
    };
    const Case cases[] = {
        {"Insert.ico", "insert"},          {"~exp.ico", "exp"},       {"C:\\ICONS\\EXIT2.ICO", "exit2"},
        {"C:\\ICONS\\Find.ico", "find"},   {"PHONE3.ICO", "phone3"},  {"Phone3.ico", "phone3"},
        {"ON.ICO", "on"},                  {" Key.ico ", "key"},      {"", ""},
        {"\xFF\x01\x04\x7F", "exclamation"}, {"\xFF\x01\x03\x7F", "question"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalisedIconName(c.declared).toStdString(), c.key) << c.declared;
}

// Every name the windows declare maps to an icon of the program's theme as
// the project's scripts install it, so no declared icon is left to a drawn tile.
TEST(ControlsIcons, EveryDeclaredNameShowsAnIconOfTheProgramsTheme)
{
    controls_test::ensureApplication();
    useProgramIconTheme();
    // The names the program's windows declare.
    for (const char* name :
         {"Address3.ico", "Birthd1.ico", "C:\\ICONS\\EXIT2.ICO", "C:\\ICONS\\Find.ico", "Category.ico", "Clear.ico",
          "Cube1.ico", "Delete.ico", "Edit.ico", "Exit3.ico", "Fax2.ico", "Files5.ico", "Globe6.ico", "Home1.ico",
          "Info.ico", "Insert.ico", "Internet.ico", "Key.ico", "Last.ico", "Mail4.ico", "Man1.ico", "Mark2.ico",
          "Memo.ico", "Network.ico", "Network3.ico", "Next.ico", "OFF.ICO", "ON.ICO", "Pencil3.ico", "Phone1.ico",
          "PHONE3.ICO", "Phone4.ico", "Print.ico", "Refresh.ico", "Select.ico", "Shield1.ico", "TRASH1A.ICO",
          "Vcrdown.ico", "Vcrlast.ico", "Vcrnext.ico", "Vcrprior.ico", "Vcrup.ico", "~exp.ico"})
        ASSERT_NE(findIcon(name), nullptr) << name;
    EXPECT_EQ(findIcon("Nonsense.ico"), nullptr);
    // The one picture the program's theme has nothing for.
    const std::set<std::string> drawn{"grid"};
    for (const IconInfo& info : iconTable()) {
        const QIcon icon = iconFor(info.key);
        const QIcon theme = QIcon::fromTheme(QLatin1String(info.themeName));
        if (info.unlit)
            EXPECT_EQ(icon.pixmap(24, 24).toImage(), theme.pixmap(24, 24, QIcon::Disabled).toImage()) << info.key;
        else if (!drawn.contains(info.key))
            EXPECT_EQ(icon.name().toStdString(), info.themeName) << info.key << ": no theme icon";
        EXPECT_FALSE(icon.pixmap(24, 24).isNull()) << info.key;
    }
}

// Pictures that say "on" or "usable" must not look off or disabled, and the
// other way round: the category filter's lamp is the same round picture lit
// and unlit (grey, never a square that passes for a check box), and the
// calendar's month arrows are as dark as the text of their buttons.
TEST(ControlsIcons, LampsAndArrowsLookWhatTheyAre)
{
    controls_test::ensureApplication();
    useProgramIconTheme();
    auto colourful = [](const QImage& image) {
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() > 128 && pixel.hsvSaturation() > 60)
                    ++coloured;
            }
        return coloured;
    };
    const QImage on = iconFor("ON.ICO").pixmap(24, 24).toImage();
    const QImage off = iconFor("OFF.ICO").pixmap(24, 24).toImage();
    EXPECT_GT(colourful(on), 20) << "lit";
    EXPECT_EQ(colourful(off), 0) << "unlit";
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            EXPECT_EQ(on.pixelColor(x, y).alpha() > 0, off.pixelColor(x, y).alpha() > 0) << x << "," << y;
    for (const char* arrow : {"monthback", "monthforward"}) {
        const QImage image = iconFor(arrow).pixmap(16, 16).toImage();
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 200)
                    darkest = std::min(darkest, image.pixelColor(x, y).value());
        EXPECT_LT(darkest, 100) << arrow;
    }
}

// A drawn tile's symbol must be in the font it is drawn with: a missing
// glyph shows as an empty box.
TEST(ControlsIcons, EveryFallbackSymbolIsInTheTileFont)
{
    controls_test::ensureApplication();
    const QRawFont font = QRawFont::fromFont(fallbackSymbolFont(20));
    ASSERT_TRUE(font.isValid());
    ASSERT_EQ(font.familyName(), "DejaVu Sans");
    for (const IconInfo& info : iconTable())
        for (const uint symbol : QString::fromUtf8(info.symbol).toUcs4())
            EXPECT_TRUE(font.supportsCharacter(symbol)) << info.key << ": U+" << std::hex << symbol;
}

TEST(ControlsIcons, FallbackTilesAreDrawn)
{
    controls_test::ensureApplication();
    const QImage insert = fallbackPixmap("Insert.ico", 32).toImage();
    ASSERT_EQ(insert.size(), QSize(32, 32));
    // The corner stays transparent, the middle of the tile carries colour.
    EXPECT_EQ(qAlpha(insert.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(insert.pixel(4, 16)), 255);
    // Different icons differ; an unknown name still gives a tile.
    EXPECT_NE(insert, fallbackPixmap("Delete.ico", 32).toImage());
    EXPECT_FALSE(fallbackIcon("Unknown.ico").isNull());
    EXPECT_TRUE(fallbackIcon("").isNull());
    EXPECT_TRUE(iconFor("").isNull());
    EXPECT_FALSE(iconFor("Insert.ico").isNull());
}

TEST(ControlsIcons, Cursors)
{
    controls_test::ensureApplication();
    EXPECT_EQ(cursorFor("\xFF\x01\x03\x7F").shape(), Qt::WaitCursor);
    EXPECT_EQ(waitCursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(cursorFor("C:\\CURSOR\\Airplane.cur").shape(), Qt::PointingHandCursor);
    EXPECT_EQ(cursorFor("").shape(), Qt::ArrowCursor);
}
