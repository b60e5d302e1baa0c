// Texts that do not fit their control at the control's font are drawn in a
// smaller size of it, whole, down to a size people still read; texts that fit
// keep the font. Captions of every kind, the tabs of a sheet, a list's
// headings and values, and the columns of a drop list's open list. A value
// too wide even then is cut with "…" and shows whole as its tooltip.

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "runtime/ui/controls/listbox.h"
#include "runtime/ui/controls/standardcontrol.h"
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/fonts.h"

using namespace runtime::ui;
using controls_test::RecordingHost;
using controls_test::TableSource;

namespace {

ControlDecl declare(int number, ControlKind kind, std::string text, DialogRect at, int parent = 0)
{
    ControlDecl decl;
    decl.number = number;
    decl.kind = kind;
    decl.text = std::move(text);
    decl.at = at;
    decl.parent = parent;
    return decl;
}

double widthOf(const ShownText& text)
{
    return QFontMetricsF(text.font).size(text.flags | Qt::TextSingleLine, text.text).width();
}

std::vector<ShownText> textsOf(Control& control)
{
    auto* shown = dynamic_cast<StandardControl*>(&control);
    return shown ? shown->shownTexts() : std::vector<ShownText>{};
}

TEST(TextFitting, ACaptionTooWideIsDrawnSmallerAndWholeAndOneThatFitsKeepsItsFont)
{
    struct Case {
        ControlKind kind;
        const char* icon;
    };
    const Case cases[] = {
        {ControlKind::Button, ""},   {ControlKind::Button, "Edit.ico"}, {ControlKind::Check, "Mark2.ico"},
        {ControlKind::Group, ""},    {ControlKind::Prompt, ""},         {ControlKind::String, ""},
        {ControlKind::Option, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        SCOPED_TRACE(c.icon);
        RecordingHost host;
        const QFont full = host.window->font();
        // As wide as the caption needs at 90 % of the font: it fits smaller, never cut.
        ControlDecl wide = declare(1, c.kind, "&Bearbeiten", {4, 4, 80, 14});
        wide.icon = c.icon;
        Control& roomy = host.add(wide);
        const std::vector<ShownText> roomyTexts = textsOf(roomy);
        ASSERT_EQ(roomyTexts.size(), 1u);
        const int room = roomyTexts[0].room.width();
        ASSERT_GT(room, 0);
        EXPECT_EQ(roomyTexts[0].font, full);

        // Narrowed until the caption needs 90 % of the font.
        const double needed = widthOf(roomyTexts[0]);
        ControlDecl narrow = wide;
        narrow.number = 2;
        narrow.at.width = 80;
        for (; narrow.at.width > 10; --narrow.at.width) {
            Control& probe = host.add(narrow);
            const std::vector<ShownText> texts = textsOf(probe);
            if (!texts.empty() && texts[0].room.width() <= needed * 0.9)
                break;
        }
        const std::vector<ShownText> texts = textsOf(*host.controls[2]);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_LT(texts[0].font.pointSizeF(), full.pointSizeF());
        EXPECT_GE(texts[0].font.pointSizeF(), full.pointSizeF() * SmallestTextScale - 0.01);
        EXPECT_EQ(texts[0].font.family(), full.family());
        EXPECT_LE(widthOf(texts[0]), texts[0].room.width() + 0.01) << texts[0].text.toStdString();
        // The room stays inside the control.
        EXPECT_TRUE(QRect(QPoint(0, 0), host.controls[2]->widget()->size()).contains(texts[0].room));
    }
}

TEST(TextFitting, AButtonsCaptionStaysClearOfItsBorder)
{
    RecordingHost host;
    Control& button = host.add(declare(1, ControlKind::Button, "Markieren", {4, 4, 60, 14}));
    const std::vector<ShownText> texts = textsOf(button);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_GE(texts[0].room.left(), 4);
    EXPECT_LE(texts[0].room.right(), button.widget()->width() - 5);
}

TEST(TextFitting, TheTabsOfASheetStandSideBySideUnlessItScrollsThem)
{
    const char* tabs[] = {"&Entwickler", "&Version", "&Professionell", "&Individual", "Source", "Add ..."};
    for (const bool scrolls : {false, true}) {
        SCOPED_TRACE(scrolls);
        RecordingHost host;
        ControlDecl sheet = declare(1, ControlKind::Sheet, {}, {4, 4, 250, 120});
        sheet.flags = scrolls ? HorizontalScroll : 0;
        Control& built = host.add(sheet);
        for (int i = 0; i < 6; ++i)
            host.add(declare(2 + i, ControlKind::Tab, tabs[i], {}, 1));
        host.window->show();
        QApplication::processEvents();
        const std::vector<ShownText> texts = textsOf(built);
        ASSERT_EQ(texts.size(), 6u);
        const QFont full = host.window->font();
        if (scrolls) {
            // Its tabs keep the font; those past the edge are scrolled to.
            EXPECT_EQ(texts[0].font, full);
            continue;
        }
        for (const ShownText& text : texts) {
            EXPECT_LE(widthOf(text), text.room.width() + 0.01) << text.text.toStdString();
            EXPECT_LT(text.font.pointSizeF(), full.pointSizeF());
        }
    }
}

TEST(TextFitting, AListsValuesShrinkToAReadableSizeAndBeyondItAreCutAndShowWholeAsTheirTooltip)
{
    RecordingHost host;
    // In the dialog font, as a window without a font of its own shows it.
    host.window->setFont(declaredFont(host.window->font(), {DialogFontFace, DialogFontSize}));
    host.units = baseUnitsOf(host.window->font());
    host.window->show();
    TableSource rows({{std::string("79100"), std::string("01234567890123456789"), std::string("Kiel")},
                      {std::string("24103"), std::string("0431 99"), std::string("Kiel")},
                      {std::string("28197"), std::string("Müller & Söhne GmbH & Co. KG"), std::string("Kiel")}});
    ControlDecl list = declare(1, ControlKind::List, {}, {4, 4, 300, 100});
    // A postcode column as narrow as the master window's list of postal
    // addresses declares it: five digits fill it.
    list.format = "20L(1)|M~PLZ~@s5@60L(1)|M~Telefonnummer~@s30@80L(1)|M~Ort~@s30@";
    list.from = &rows;
    Control& built = host.add(list);
    QApplication::processEvents();
    const QFont full = host.window->font();
    std::map<std::string, ShownText> byText;
    for (const ShownText& text : textsOf(built))
        byText[text.text.toStdString()] = text;
    for (const char* text : {"PLZ", "Telefonnummer", "Ort", "79100", "28197", "01234567890123456789", "Kiel",
                             "0431 99", "Müller & Söhne GmbH & Co. KG"}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(byText.count(text), 1u);
        const ShownText& shown = byText[text];
        EXPECT_LE(QFontMetricsF(shown.font).horizontalAdvance(shown.drawn()), shown.room.width() + 0.01);
        EXPECT_GE(shown.font.pointSizeF(), full.pointSizeF() * SmallestTextScale - 0.01);
    }
    // Postcodes fill their column whole; the town keeps the list's size.
    for (const char* postcode : {"79100", "28197"})
        EXPECT_TRUE(byText[postcode].cut.isEmpty()) << postcode;
    EXPECT_EQ(byText["Kiel"].font, full);
    EXPECT_TRUE(byText["Kiel"].cut.isEmpty());
    EXPECT_TRUE(byText["0431 99"].cut.isEmpty());

    // Too wide even at the smallest size: the beginning and "…".
    auto* table = qobject_cast<QTableView*>(built.widget());
    ASSERT_NE(table, nullptr);
    struct Cut {
        int row;
        const char* whole;
    };
    for (const Cut& c : {Cut{0, "01234567890123456789"}, Cut{2, "Müller & Söhne GmbH & Co. KG"}}) {
        SCOPED_TRACE(c.whole);
        const ShownText& shown = byText[c.whole];
        ASSERT_FALSE(shown.cut.isEmpty());
        EXPECT_TRUE(shown.cut.endsWith(QChar(0x2026)));
        EXPECT_TRUE(QString::fromUtf8(c.whole).startsWith(shown.cut.chopped(1)));
        EXPECT_EQ(shown.font.pointSizeF(), full.pointSizeF() * SmallestTextScale);

        // The mouse resting on the cell shows the value whole.
        const QRect cell = table->visualRect(table->model()->index(c.row, 1));
        QHelpEvent help(QEvent::ToolTip, cell.center(), table->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(table->viewport(), &help);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.whole));
        QToolTip::hideText();
    }
    // A value shown whole has no tooltip of its own.
    const QRect whole = table->visualRect(table->model()->index(1, 1));
    QHelpEvent help(QEvent::ToolTip, whole.center(), table->viewport()->mapToGlobal(whole.center()));
    QApplication::sendEvent(table->viewport(), &help);
    EXPECT_NE(QToolTip::text(), "0431 99");
}

TEST(TextFitting, ADropListDeclaredWithColumnsOpensOnThemUnderTheirHeadings)
{
    RecordingHost host;
    host.window->show();
    TableSource rows({{std::string("A"), std::string("Österreich")},
                      {std::string("D"), std::string("Deutschland")},
                      {std::string("MNE"), std::string("Montenegro")}});
    ControlDecl drop = declare(1, ControlKind::DropList, {}, {4, 4, 120, 12});
    drop.format = "20L|M~LKZ~@s5@120L|M~Land~@s30@";
    drop.from = &rows;
    std::string code = "D";
    drop.use = code;
    Control& built = host.add(drop);
    auto* box = qobject_cast<QComboBox*>(built.widget());
    ASSERT_NE(box, nullptr);
    // The closed box shows the whole entry; the variable takes the code.
    EXPECT_EQ(box->currentText(), "D  Deutschland");

    box->showPopup();
    auto* table = qobject_cast<QTableView*>(box->view());
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->horizontalHeader()->isVisible());
    const QAbstractItemModel* model = table->model();
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "LKZ");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Land");
    EXPECT_EQ(model->index(2, 1).data().toString(), "MNE");
    EXPECT_EQ(model->index(2, 2).data().toString(), "Montenegro");
    // Each column with its border line, as wide as declared.
    EXPECT_TRUE(model->index(0, 1).data(ListModel::RightBorderRole).toBool());
    EXPECT_EQ(table->columnWidth(1), host.toPixels({0, 0, 20, 0}).width());
    EXPECT_EQ(table->columnWidth(2), host.toPixels({0, 0, 120, 0}).width());
    // The open list has room for its rows, not only for its headings.
    EXPECT_GE(box->view()->height(), 3 * table->rowHeight(0));
    for (const ShownText& text : textsOf(built))
        EXPECT_LE(widthOf(text), text.room.width() + 0.01) << text.text.toStdString();
    box->hidePopup();
}

// A drop list of two hundred countries opens below its box with the rows it
// declares (ten when it declares none), never over the screen's whole height.
TEST(TextFitting, ADropListOfManyEntriesOpensBelowItsBoxWithItsRows)
{
    struct Case {
        const char* format;
        int visibleRows;
        int shown;
    };
    const Case cases[] = {{"20L|M~LKZ~@s5@120L|M~Land~@s30@", 0, 10}, {"", 15, 15}, {"", 0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.visibleRows));
        RecordingHost host;
        host.window->show();
        TableSource rows;
        for (int i = 1; i <= 200; ++i)
            rows.rows.push_back({std::string("L") + std::to_string(i), std::string("Land ") + std::to_string(i)});
        ControlDecl drop = declare(1, ControlKind::DropList, {}, {4, 4, 120, 12});
        drop.format = c.format;
        drop.from = &rows;
        drop.visibleRows = c.visibleRows;
        std::string code = "L100";
        drop.use = code;
        Control& built = host.add(drop);
        auto* box = qobject_cast<QComboBox*>(built.widget());
        ASSERT_NE(box, nullptr);
        box->showPopup();
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(view->isVisible());
        const int rowHeight = view->visualRect(view->model()->index(0, 0)).height();
        ASSERT_GT(rowHeight, 0);
        const int header = c.format[0] ? qobject_cast<QTableView*>(view)->horizontalHeader()->height() : 0;
        const int shownRows = (view->viewport()->height()) / rowHeight;
        EXPECT_EQ(shownRows, c.shown) << "viewport " << view->viewport()->height() << ", header " << header;
        const int boxBottom = box->mapToGlobal(QPoint(0, box->height())).y();
        EXPECT_GE(view->window()->geometry().top(), boxBottom - 1) << "opens below its box";
        box->hidePopup();
    }
}

} // namespace
