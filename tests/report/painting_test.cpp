// Painting pages: every text is drawn whole inside its box, a page scales to
// any size, and the declared faces find their metric-compatible stand-ins.

#include "runtime/report/pagepainter.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "../support/driver.h"
#include "runtime/text/fontfaces.h"

namespace {
using namespace runtime::report;

Page oneTextPage(std::string text, Align align = Align::Left)
{
    Page page;
    page.width = 4000;
    page.height = 2000;
    PageItem item;
    item.x = 1000;
    item.y = 500;
    item.width = 1000;
    item.height = 300;
    item.font = page.fontIndex({"Arial", 20, true, false});
    item.align = align;
    item.text = std::move(text);
    page.items.push_back(item);
    return page;
}

QImage render(const Page& page, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

// The bounding rectangle of the dark pixels.
QRect inked(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(PagePainting, AWideTextShrinksIntoItsBoxAtEveryScale)
{
    testsupport::ensureApplication();
    for (double scale : {0.1, 0.25, 0.5}) {
        const QSize size(int(4000 * scale), int(2000 * scale));
        const QRectF box(1000 * scale, 500 * scale, 1000 * scale, 300 * scale);
        const QRect shortInk = inked(render(oneTextPage("WW"), size));
        const QRect wideInk = inked(render(oneTextPage(std::string(20, 'W')), size));
        ASSERT_FALSE(wideInk.isNull()) << scale;
        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(QRectF(wideInk))) << scale;
        // Shrunk, not cut at the box's edge: its letters are lower than those
        // of a text that fits, and it still spans the box.
        EXPECT_LT(wideInk.height(), shortInk.height() * 0.6) << scale;
        EXPECT_GE(wideInk.width(), int(box.width() * 0.9)) << scale;
    }
}

TEST(PagePainting, TheTextFontShrinksOnlyWhatDoesNotFit)
{
    testsupport::ensureApplication();
    const PageFont font{"Arial", 8, false, false};
    // A street and a company as long as the address report prints them, in its
    // 1396-wide columns.
    for (const char* text : {"Bürgermeister-Smidt-Straße 45", "Yılmaz Import GmbH & Co. KG Hamburg-Alt"}) {
        const QString value = QString::fromUtf8(text);
        const QFont full = pageTextFont(font, value, 1e9);
        ASSERT_GT(QFontMetricsF(full).horizontalAdvance(value), 1396) << text;
        const QFont fitted = pageTextFont(font, value, 1396);
        EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance(value), 1396) << text;
        EXPECT_LT(fitted.pixelSize(), full.pixelSize()) << text;
        // No smaller than it must be.
        EXPECT_GT(QFontMetricsF(fitted).horizontalAdvance(value), 1396 * 0.97) << text;
        EXPECT_EQ(fitted.family(), full.family()) << text;
    }
    EXPECT_EQ(pageTextFont(font, "Kiel", 1396).pixelSize(), 111); // 8 points in thousandths of an inch
}

TEST(PagePainting, AlignmentPlacesTheTextInsideTheBox)
{
    testsupport::ensureApplication();
    const QSize size(800, 400);
    const QRect left = inked(render(oneTextPage("ab", Align::Left), size));
    const QRect centre = inked(render(oneTextPage("ab", Align::Center), size));
    const QRect right = inked(render(oneTextPage("ab", Align::Right), size));
    EXPECT_LT(left.left(), centre.left());
    EXPECT_LT(centre.left(), right.left());
    EXPECT_LE(std::abs((centre.left() + centre.right()) / 2 - 300), 2); // box centre at 1500 thousandths
    EXPECT_LE(right.right(), 400);
}

TEST(PagePainting, DeclaredFacesMapToInstalledMetricCompatibleFamilies)
{
    testsupport::ensureApplication();
    const std::pair<const char*, const char*> cases[] = {
        {"Arial", "Liberation Sans"}, {"ARIAL", "Liberation Sans"},      {"MS Sans Serif", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"}, {"DejaVu Sans", "DejaVu Sans"},
    };
    for (auto [declared, family] : cases) {
        const QString installed = QString::fromStdString(runtime::text::installedFontFamily(declared));
        EXPECT_EQ(installed, QString::fromLatin1(family)) << declared;
        // The stand-in is really installed, not replaced by whatever the system finds.
        EXPECT_EQ(QFontInfo(QFont(installed)).family(), QString::fromLatin1(family)) << declared;
    }
}

TEST(PagePainting, AnEmptyOrSizelessPageDrawsNothing)
{
    testsupport::ensureApplication();
    Page page = oneTextPage("WWW");
    page.width = 0;
    EXPECT_TRUE(inked(render(page, {200, 100})).isNull());
    EXPECT_TRUE(inked(render(Page{}, {200, 100})).isNull());
}

} // namespace
