// Page images: the bytes of the display list, what counts as a page image,
// and texts kept as literal bytes that can be overwritten in place.

#include "runtime/report/pagefile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "../support/tempdir.h"

namespace {
using namespace runtime::report;

Page samplePage()
{
    Page page;
    page.width = 8268;
    page.height = 11693;
    const int arial8 = page.fontIndex({"Arial", 8, false, false});
    const int bold = page.fontIndex({"Arial", 10, true, false});
    EXPECT_EQ(page.fontIndex({"Arial", 8, false, false}), arial8); // known fonts are not added twice
    PageItem text;
    text.x = 1052;
    text.y = 1948;
    text.width = 1396;
    text.height = 167;
    text.font = arial8;
    text.text = "Müller\nKT"; // a line end inside a text is just a byte
    page.items.push_back(text);
    text.font = bold;
    text.align = Align::Center;
    text.text = "Page xxxxx of xxxxx";
    page.items.push_back(text);
    text.text.clear(); // an empty text is a valid item
    page.items.push_back(text);
    PageItem line;
    line.kind = PageItem::Kind::Line;
    line.x = 1052;
    line.y = 2531;
    line.width = 5896;
    line.height = 0;
    page.items.push_back(line);
    PageItem box;
    box.kind = PageItem::Kind::Box;
    box.x = 1000;
    box.y = 1260;
    box.width = 6000;
    box.height = 635;
    box.pen = 20;
    page.items.push_back(box);
    return page;
}

void expectSamePage(const Page& a, const Page& b)
{
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.fonts, b.fonts);
    ASSERT_EQ(a.items.size(), b.items.size());
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        const PageItem& x = a.items[i];
        const PageItem& y = b.items[i];
        EXPECT_EQ(int(x.kind), int(y.kind)) << i;
        EXPECT_EQ(std::tie(x.x, x.y, x.width, x.height), std::tie(y.x, y.y, y.width, y.height)) << i;
        if (x.kind == PageItem::Kind::Text) {
            EXPECT_EQ(x.text, y.text) << i;
            EXPECT_EQ(x.font, y.font) << i;
            EXPECT_EQ(int(x.align), int(y.align)) << i;
        } else {
            EXPECT_EQ(x.pen, y.pen) << i;
        }
    }
}

TEST(PageFile, RoundTripKeepsEveryItemAndTextsAsTheirBytes)
{
    const Page page = samplePage();
    const std::string bytes = encodePage(page);
    EXPECT_EQ(bytes.substr(0, 20), "KPAGE 1 8268 11693\nF");
    // The texts stand in the file as they are: UTF-8, not re-encoded.
    EXPECT_NE(bytes.find("M\xC3\xBCller\nKT"), std::string::npos);
    EXPECT_NE(bytes.find("Page xxxxx of xxxxx"), std::string::npos);
    const auto decoded = decodePage(bytes);
    ASSERT_TRUE(decoded);
    expectSamePage(page, *decoded);
}

TEST(PageFile, ATextOverwrittenInPlaceWithTheSameLengthStaysAPage)
{
    std::string bytes = encodePage(samplePage());
    const auto at = bytes.find("Page xxxxx of xxxxx");
    bytes.replace(at, 19, "   Page 2 of 7     ");
    const auto decoded = decodePage(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->items[1].text, "   Page 2 of 7     ");
}

TEST(PageFile, BytesThatAreNoPageImage)
{
    const std::string good = encodePage(samplePage());
    const std::string cases[] = {
        "",
        "KPAGE 2 100 100\n",                                   // another version
        "KPAGE 1 100\n",                                       // size incomplete
        "KPAGE 1 100 -5\n",                                    // negative size
        "KPAGE 1 100 100",                                     // no line end
        "KPAGE 1 100 100\nT 0 0 10 10 0 0 3\nabc\n",           // a text naming no font
        "KPAGE 1 100 100\nF 8 0 Arial\nT 0 0 10 10 0 0 9\nabc\n", // text shorter than its count
        "KPAGE 1 100 100\nF 8 0 Arial\nT 0 0 10 10 0 7 3\nabc\n", // unknown alignment
        "KPAGE 1 100 100\nX 1 2 3\n",                          // unknown item
        "KPAGE 1 100 100\nL 1 2 3 4\n",                        // a line without its pen
        good.substr(0, good.size() - 3),                       // cut short
        "%PDF-1.4\n",
    };
    for (const std::string& bytes : cases)
        EXPECT_FALSE(decodePage(bytes)) << bytes;
}

TEST(PageFile, WrittenAndReadBackAndItsSizeAlone)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("page000001.kpg");
    std::string error;
    ASSERT_TRUE(writePageFile(path, samplePage(), &error)) << error;
    const auto read = readPageFile(path);
    ASSERT_TRUE(read);
    expectSamePage(samplePage(), *read);
    EXPECT_EQ(readPageSize(path), (std::pair<int, int>(8268, 11693)));

    EXPECT_FALSE(readPageFile(dir.file("missing.kpg")));
    EXPECT_FALSE(writePageFile(dir.file("no/such/folder/page.kpg"), samplePage(), &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
