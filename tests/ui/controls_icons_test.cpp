#include "runtime/ui/icons.h"

#include <QImage>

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

TEST(ControlsIcons, EveryDeclaredNameIsInTheTable)
{
    controls_test::ensureApplication();
    // The names the program's windows declare.
    for (const char* name :
         {"Address3.ico", "Birthd1.ico", "C:\\ICONS\\EXIT2.ICO", "C:\\ICONS\\Find.ico", "Category.ico", "Clear.ico",
          "Cube1.ico", "Delete.ico", "Edit.ico", "Exit3.ico", "Fax2.ico", "Files5.ico", "Globe6.ico", "Home1.ico",
          "Info.ico", "Insert.ico", "Internet.ico", "Key.ico", "Last.ico", "Mail4.ico", "Man1.ico", "Mark2.ico",
          "Memo.ico", "Network.ico", "Network3.ico", "Next.ico", "OFF.ICO", "ON.ICO", "Pencil3.ico", "Phone1.ico",
          "PHONE3.ICO", "Phone4.ico", "Print.ico", "Refresh.ico", "Select.ico", "Shield1.ico", "TRASH1A.ICO",
          "Vcrdown.ico", "Vcrlast.ico", "Vcrnext.ico", "Vcrprior.ico", "Vcrup.ico", "~exp.ico"}) {
        const IconInfo* info = findIcon(name);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_TRUE(QIcon::hasThemeIcon(QLatin1String(info->themeName)) || !fallbackIcon(name).isNull()) << name;
    }
    EXPECT_EQ(findIcon("Nonsense.ico"), nullptr);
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
