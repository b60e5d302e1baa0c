// The list box: cells through the format, colours, icons, headers, fixed
// columns, and the events of a paged list.

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "runtime/ui/controls/listbox.h"
#include "runtime/ui/events.h"
#include "runtime/ui/keycodes.h"

using namespace runtime::ui;
using controls_test::eventNumbers;
using controls_test::RecordingHost;
using controls_test::TableSource;

namespace {

// Contacts: first name, name, department with its four colours.
const char* const contactsFormat =
    "51L(1)|FM~Vorname~@s20@57L(1)|FM~Name~@s30@66L(1)|M*~Abteilung~@s20@E(,,0FFFFFFH,0FF0000H)61R(2)|M~Nr~C@n-6@";

// Eight fields per row: first name, name, department, four colours, number. The colours are, in
// order, text, background, selected text and selected background; -1 means the row has none and
// the column's E(...) colour applies.
TableSource contacts()
{
    const std::int64_t none = -1;
    return TableSource({
        {std::string("Anna"), std::string("Berg"), std::string("Einkauf"), none, none, none, none, std::int64_t(7)},
        {std::string("Ben"), std::string("Alt"), std::string("Verkauf"), std::int64_t(0x0000FF), std::int64_t(0xC0C0C0),
         none, std::int64_t(0x008000), std::int64_t(-12)},
        {std::string("Cem"), std::string("Ufer"), std::string("Lager"), none, none, none, none, std::int64_t(0)},
    });
}

// One list control, number 1, at a fixed rectangle, reading `source` through `format`; `flags`
// chooses behaviour such as Immediate or AlertAllKeys.
ControlDecl listDecl(TableSource& source, const char* format, std::uint32_t flags)
{
    ControlDecl decl;
    decl.number = 1;
    decl.kind = ControlKind::List;
    decl.at = {5, 5, 250, 120};
    decl.format = format;
    decl.from = &source;
    decl.flags = flags;
    return decl;
}

QTableView* tableOf(Control& list)
{
    return qobject_cast<QTableView*>(list.widget());
}

// Sends only a key press, straight to the widget. `text` carries the typed character the list
// reports as keyChar.
void key(QWidget* widget, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(widget, &press);
}

// Press and release in the centre of the row's fourth cell. The release carries NoButton because
// no button is held after it.
void click(QTableView* table, int row, Qt::MouseButton button)
{
    const QRect cell = table->visualRect(table->model()->index(row, 3));
    const QPointF at = cell.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, table->viewport()->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, table->viewport()->mapToGlobal(at), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &release);
}

} // namespace

// Drives ListModel without a widget. The format has four columns, while each row has eight fields.
TEST(ControlsList, CellsThroughTheFormat)
{
    controls_test::ensureApplication();
    TableSource source = contacts();
    ListModel model;
    model.setSource(&source);
    model.setFormat(parseListFormat(contactsFormat));
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.cellText(0, 0), "Anna");
    EXPECT_EQ(model.cellText(1, 2), "Verkauf");
    EXPECT_EQ(model.cellText(1, 3), "-12"); // the field after the four colours
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(model.data(model.index(0, 3), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    // The fourth column's right alignment and indent come from its entry in the format.
    EXPECT_EQ(model.data(model.index(0, 3), ListModel::IndentRole).toInt(), 2);
    EXPECT_TRUE(model.data(model.index(0, 0), ListModel::RightBorderRole).toBool());

    // Row colours where the row has them, the column's E(...) colours where it says -1.
    struct Case {
        int row;
        int role;
        QVariant expected;
    };
    // Column 2 has E(...) colours. Row 0 has only -1, so it takes the column's selected colours
    // and has no text colour; row 1 has its own text, background and selected background colours.
    const Case cases[] = {
        {0, Qt::ForegroundRole, QVariant()},
        {0, ListModel::SelectedForegroundRole, QColor(255, 255, 255)},
        {0, ListModel::SelectedBackgroundRole, QColor(0, 0, 255)}, // 0xFF0000 is blue: 00BBGGRR
        {1, Qt::ForegroundRole, QColor(255, 0, 0)},
        {1, Qt::BackgroundRole, QColor(192, 192, 192)},
        {1, ListModel::SelectedBackgroundRole, QColor(0, 128, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model.data(model.index(c.row, 2), c.role), c.expected) << "row " << c.row << " role " << c.role;
    // Columns without colours have none.
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::BackgroundRole).isValid());

    // Rows removed from the source disappear at the next refresh.
    source.rows.pop_back();
    // refresh() re-reads the row count; 3 rows minus one gives 2.
    model.refresh();
    EXPECT_EQ(model.rowCount(), 2);
}

// A source that has fewer rows than the list last showed (a page being
// filled again while a message box lets the list paint) is never asked for
// the rows it no longer has: they show blank until the next refresh.
TEST(ControlsList, RowsTheSourceNoLongerHasAreShownBlankAndNeverRead)
{
    controls_test::ensureApplication();
    // Counts reads past the source's end; the counter is mutable because field() is const.
    struct Shrinking : TableSource {
        using TableSource::TableSource;
        mutable int readsBeyond = 0;
        runtime::Value field(int row, int index) const override
        {
            if (row >= rowCount())
                ++readsBeyond;
            return TableSource::field(row, index);
        }
    } source(contacts().rows);
    ListModel model;
    model.setSource(&source);
    model.setFormat(parseListFormat(contactsFormat));
    ASSERT_EQ(model.rowCount(), 3);
    // Shrunk without a refresh: the model still reports 3 rows, so row 2 (zero-based) is one the
    // source no longer has.
    source.rows.resize(1);
    for (int column = 0; column < model.columnCount(); ++column)
        for (const int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), int(Qt::ForegroundRole),
                               int(Qt::BackgroundRole), int(ListModel::SelectedForegroundRole),
                               int(ListModel::SelectedBackgroundRole), int(Qt::ToolTipRole)}) {
            EXPECT_FALSE(model.data(model.index(2, column), role).isValid()) << column << " " << role;
            // cellColours is called only to prove it also stays within the source.
            model.cellColours(2, column);
        }
    EXPECT_EQ(model.cellText(2, 0), "");
    EXPECT_EQ(source.readsBeyond, 0);
    EXPECT_EQ(model.cellText(0, 0), "Anna") << "the rows it has show as before";
}

TEST(ControlsList, IconsFromTheIconList)
{
    controls_test::ensureApplication();
    // The mark column: flag, four colours, icon number.
    TableSource source({{std::int64_t(1), std::int64_t(-1), std::int64_t(0xC0C0C0), std::int64_t(-1), std::int64_t(-1),
                         std::int64_t(1), std::string("Meier")},
                        {std::int64_t(0), std::int64_t(-1), std::int64_t(0xC0C0C0), std::int64_t(-1), std::int64_t(-1),
                         std::int64_t(0), std::string("Huber")}});
    ListModel model;
    model.setSource(&source);
    // The first column is a mark column whose icon number is the row's sixth field: row 0 has 1
    // and row 1 has 0.
    model.setFormat(parseListFormat("11L|*I@n3@E(,08000H,,)60L(1)|M~Name~@s30@"));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DecorationRole).isValid()); // no icon list yet
    // Registers icon number 1. Only then does row 0 get a picture; row 1, with number 0, gets
    // none.
    model.setIcon(1, "~exp.ico");
    EXPECT_TRUE(model.data(model.index(0, 0), Qt::DecorationRole).value<QIcon>().availableSizes().size() > 0);
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid()); // the icon stands for the number
    // The background is the second colour field, 0xC0C0C0, i.e. grey 192.
    EXPECT_EQ(model.data(model.index(1, 0), Qt::BackgroundRole), QColor(192, 192, 192));
    EXPECT_EQ(model.cellText(0, 1), "Meier");
}

TEST(ControlsList, ColumnsWidthsHeadersAndFixedColumns)
{
    RecordingHost host;
    TableSource source = contacts();
    Control& list = host.add(listDecl(source, contactsFormat, 0));
    QTableView* table = tableOf(list);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columnWidth(0), 77); // 51 units of 6/4 pixels: 76.5 rounds up
    // 61 units times 6/4 pixels is 91.5, which rounds up to 92.
    EXPECT_EQ(table->columnWidth(3), 92);
    EXPECT_FALSE(table->horizontalHeader()->isHidden());
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);

    // The two fixed columns stay in a view of their own that does not scroll sideways.
    const auto views = table->findChildren<QTableView*>();
    ASSERT_EQ(views.size(), 1);
    QTableView* frozen = views[0];
    EXPECT_FALSE(frozen->isColumnHidden(0));
    EXPECT_FALSE(frozen->isColumnHidden(1));
    EXPECT_TRUE(frozen->isColumnHidden(2));
    EXPECT_EQ(frozen->selectionModel(), table->selectionModel());

    // A format without headers shows none; one without fixed columns has no second view.
    RecordingHost other;
    // Second host, so this list gets number 1 without clashing with the first.
    Control& plain = other.add(listDecl(source, "80L(1)@s20@40R@s30@", 0));
    EXPECT_TRUE(tableOf(plain)->horizontalHeader()->isHidden());
    EXPECT_TRUE(tableOf(plain)->findChildren<QTableView*>().isEmpty());
}

TEST(ControlsList, PagedListReportsScrollingInsteadOfScrolling)
{
    RecordingHost host;
    TableSource source = contacts();
    // Immediate makes the list report moves for the program to act on, instead of moving by
    // itself.
    Control& list = host.add(listDecl(source, contactsFormat, Immediate));
    QTableView* table = tableOf(list);
    list.setChoice(2);
    host.events.clear();

    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        int event;
    };
    const Case cases[] = {{Qt::Key_Up, Qt::NoModifier, EVENT::ScrollUp},
                          {Qt::Key_Down, Qt::NoModifier, EVENT::ScrollDown},
                          {Qt::Key_PageUp, Qt::NoModifier, EVENT::PageUp},
                          {Qt::Key_PageDown, Qt::NoModifier, EVENT::PageDown},
                          {Qt::Key_Home, Qt::ControlModifier, EVENT::ScrollTop},
                          {Qt::Key_End, Qt::ControlModifier, EVENT::ScrollBottom},
                          {Qt::Key_Return, Qt::NoModifier, EVENT::Accepted}};
    for (const auto& c : cases) {
        host.events.clear();
        key(table, c.qtKey, c.modifiers);
        ASSERT_EQ(host.events.size(), 1u) << c.qtKey;
        EXPECT_EQ(host.events[0].event, c.event) << c.qtKey;
        // choice() is 1-based and stays at 2 after every key.
        EXPECT_EQ(list.choice(), 2) << "the program moves the selection, not the control";
    }

    // The wheel: one scroll event per notch.
    host.events.clear();
    const QPointF at(10, 10);
    // An angle delta of -240 is two notches of 120, hence two ScrollDown events.
    QWheelEvent wheel(at, table->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(table->viewport(), &wheel);
    EXPECT_EQ(eventNumbers(host.events), (std::vector<int>{EVENT::ScrollDown, EVENT::ScrollDown}));

    // The thumb is the program's: clicks on the bar report, the thumb stays.
    host.events.clear();
    list.setProperty(Property::VScrollPos, std::int64_t(40));
    EXPECT_EQ(runtime::valueToNumber(list.property(Property::VScrollPos)), 40);
    // The scroll bar is a direct child of the window, not part of the table.
    auto* thumb = host.window->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(thumb, nullptr);
    // A page step and a line step each report an event but leave the position at 40, which the
    // program set.
    thumb->triggerAction(QAbstractSlider::SliderPageStepAdd);
    thumb->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(eventNumbers(host.events), (std::vector<int>{EVENT::PageDown, EVENT::ScrollUp}));
    EXPECT_EQ(runtime::valueToNumber(list.property(Property::VScrollPos)), 40);
    list.setProperty(Property::VScrollPos, std::int64_t(101));
    EXPECT_EQ(runtime::valueToNumber(list.property(Property::VScrollPos)), 101);
    // The property keeps 101 while the bar shows 100.
    EXPECT_EQ(thumb->value(), 100);
    thumb->setSliderPosition(55); // the user drags
    // A drag is the user's move and does change the position the property reports.
    EXPECT_EQ(runtime::valueToNumber(list.property(Property::VScrollPos)), 55);
    list.setProperty(Property::VScroll, std::int64_t(0));
    EXPECT_EQ(runtime::valueToNumber(list.property(Property::VScroll)), 0);

    // Visible rows follow the height.
    EXPECT_GE(runtime::valueToNumber(list.property(Property::Items)), 3);
}

TEST(ControlsList, TypedCharactersAlertKeysAndMouse)
{
    RecordingHost host;
    TableSource source = contacts();
    // AlertAllKeys reports every typed key as AlertKey.
    ControlDecl decl = listDecl(source, contactsFormat, Immediate | AlertAllKeys);
    // MouseLeftDouble occupies alert slot 1; the test clears that slot later.
    decl.alertKeys = {KeyCodes::MouseLeftDouble, KeyCodes::Insert, KeyCodes::Delete, KeyCodes::CtrlEnter};
    Control& list = host.add(decl);
    QTableView* table = tableOf(list);

    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        int code;
        int character;
    };
    // Shift raises M's code from 0x4D to 0x14D, and Ctrl turns Return into 0x20D. Keys without a
    // character, such as Insert or Ctrl+Return, report keyChar 0.
    const Case cases[] = {{Qt::Key_M, Qt::NoModifier, "m", 0x4D, 'm'},
                          {Qt::Key_M, Qt::ShiftModifier, "M", 0x14D, 'M'},
                          {Qt::Key_Odiaeresis, Qt::NoModifier, "ö", 0xC0, 0xF6},
                          {Qt::Key_Backspace, Qt::NoModifier, "\b", 0x08, 8},
                          {Qt::Key_Space, Qt::NoModifier, " ", 0x20, ' '},
                          {Qt::Key_Insert, Qt::NoModifier, "", 0x2D, 0},
                          {Qt::Key_Return, Qt::ControlModifier, "", 0x20D, 0}};
    for (const auto& c : cases) {
        host.events.clear();
        key(table, c.qtKey, c.modifiers, QString::fromUtf8(c.text));
        ASSERT_EQ(host.events.size(), 1u) << c.text;
        EXPECT_EQ(host.events[0].event, EVENT::AlertKey);
        EXPECT_EQ(host.events[0].details.keyCode, c.code) << c.text;
        EXPECT_EQ(host.events[0].details.keyChar, c.character) << c.text;
    }

    // A press selects the row and says which button it was.
    host.events.clear();
    // Each press selects its row and reports the button. The last press was on row 0, so choice()
    // is 1.
    click(table, 2, Qt::LeftButton);
    click(table, 0, Qt::RightButton);
    ASSERT_EQ(eventNumbers(host.events), (std::vector<int>{EVENT::NewSelection, EVENT::NewSelection}));
    EXPECT_EQ(host.events[0].details.keyCode, KeyCodes::MouseLeft);
    EXPECT_EQ(host.events[1].details.keyCode, KeyCodes::MouseRight);
    EXPECT_EQ(list.choice(), 1);

    // A double click is the alert key 5; without that slot it accepts the row.
    host.events.clear();
    const QPointF at = table->visualRect(table->model()->index(1, 0)).center();
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &twice);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].event, EVENT::AlertKey);
    EXPECT_EQ(host.events[0].details.keyCode, 5);
    // Clears slot 1 (MouseLeftDouble), so the same double click now accepts the row.
    list.setProperty(Property::Alert, std::int64_t(0), 1);
    host.events.clear();
    QApplication::sendEvent(table->viewport(), &twice);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].event, EVENT::Accepted);
}

// Below the last row a press of any button leaves the selection where it is
// and shown there: Enter and the buttons act on the row the user sees
// selected. Only the right button reports itself (for the list's menu).
TEST(ControlsList, APressBelowTheLastRowKeepsTheSelectionShown)
{
    RecordingHost host;
    TableSource source = contacts();
    Control& list = host.add(listDecl(source, contactsFormat, Immediate));
    QTableView* table = tableOf(list);
    // Shown so that visualRect and the viewport's height hold real geometry.
    host.window->show();
    list.setChoice(2);
    const QRect last = table->visualRect(table->model()->index(2, 0));
    // One row height past the last row's bottom; the two asserts make sure the point is inside the
    // viewport yet hits no row.
    const QPoint below(last.center().x(), last.bottom() + last.height());
    ASSERT_LT(below.y(), table->viewport()->height());
    ASSERT_FALSE(table->indexAt(below).isValid());
    const struct {
        Qt::MouseButton button;
        std::vector<int> reported;
    } cases[] = {
        {Qt::LeftButton, {}},
        {Qt::RightButton, {EVENT::NewSelection}},
        {Qt::MiddleButton, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        host.events.clear();
        QTest::mouseClick(table->viewport(), c.button, Qt::NoModifier, below);
        EXPECT_EQ(eventNumbers(host.events), c.reported);
        EXPECT_EQ(list.choice(), 2);
        // choice() 2 is zero-based row 1, which must still show as selected.
        EXPECT_TRUE(table->selectionModel()->isRowSelected(1, {})) << "the selected row is still shown selected";
        EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
    }
}

TEST(ControlsList, SelectionFollowsTheRowsAfterARedisplay)
{
    RecordingHost host;
    TableSource source = contacts();
    Control& list = host.add(listDecl(source, contactsFormat, Immediate));
    // A list with rows starts with its first row chosen.
    EXPECT_EQ(list.choice(), 1); // rows exist: the first is selected
    list.setChoice(3);
    EXPECT_EQ(list.choice(), 3);
    EXPECT_EQ(runtime::valueToNumber(list.property(Property::Selected)), 3);
    source.rows.pop_back();
    list.display();
    // Removing a row and redisplaying clamps the choice from 3 to 2; with no rows left it falls to
    // 0.
    EXPECT_EQ(list.choice(), 2);
    source.rows.clear();
    list.display();
    EXPECT_EQ(list.choice(), 0);
    EXPECT_TRUE(host.events.empty()); // nothing of this was the user's
    // A damaged format still shows the rows.
    source = contacts();
    // "80Q" cannot be read as columns; the list still shows one column with every row.
    list.setProperty(Property::Format, std::string("80Q"));
    list.display();
    EXPECT_EQ(tableOf(list)->model()->columnCount(), 1);
    EXPECT_EQ(tableOf(list)->model()->rowCount(), 3);
}
