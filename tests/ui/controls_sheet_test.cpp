// Sheets and tabs, positions in window coordinates, shapes, regions, images,
// progress bars and drag and drop.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "runtime/ui/controls/dragdrop.h"
#include "runtime/ui/events.h"
#include "runtime/ui/resize.h"

using namespace runtime::ui;
using controls_test::eventNumbers;
using controls_test::RecordingHost;
using controls_test::TableSource;

namespace {

using controls_test::declare;

// A sheet with three tabs; an entry and a button on the second.
struct SheetWindow {
    RecordingHost host;
    Control* sheet;
    Control* button;
    std::string text;

    SheetWindow()
    {
        sheet = &host.add(declare(1, ControlKind::Sheet, {4, 4, 200, 120}));
        host.add(declare(2, ControlKind::Tab, {}, "&Allgemein", 1));
        host.add(declare(5, ControlKind::Tab, {}, "&Notizen", 1));
        host.add(declare(9, ControlKind::Tab, {}, "&Extra", 1));
        ControlDecl entry = declare(6, ControlKind::Entry, {40, 30, 80, 12}, {}, 5);
        entry.use = text;
        host.add(entry);
        button = &host.add(declare(7, ControlKind::Button, {40, 50, 50, 14}, "OK", 5));
        host.window->show();
    }
    QTabWidget* tabs() { return qobject_cast<QTabWidget*>(sheet->widget()); }
};

} // namespace

TEST(ControlsSheet, SelectedTabByControlNumber)
{
    SheetWindow w;
    QTabWidget* tabs = w.tabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(1), "&Notizen");
    EXPECT_EQ(runtime::valueToNumber(w.sheet->property(Property::Selected)), 2);
    EXPECT_EQ(w.sheet->choice(), 1);

    // By the tab's control number, or by its place when no tab has that number.
    w.sheet->setProperty(Property::Selected, std::int64_t(9));
    EXPECT_EQ(tabs->currentIndex(), 2);
    w.sheet->setProperty(Property::Selected, std::int64_t(2));
    EXPECT_EQ(tabs->currentIndex(), 0);
    w.sheet->setProperty(Property::Selected, std::int64_t(3));
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_TRUE(w.host.events.empty());

    // The user's change is announced.
    tabs->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(eventNumbers(w.host.events), (std::vector<int>{EVENT::TabChanging, EVENT::NewSelection}));
    EXPECT_EQ(w.sheet->choice(), 2);
}

TEST(ControlsSheet, TabColoursHidingAndADisabledSheet)
{
    SheetWindow w;
    QTabWidget* tabs = w.tabs();
    Control* tab = w.host.control(5);
    // The address list marks its sort tab with red text and no background of its own.
    tab->setProperty(Property::Foreground, std::int64_t(0x0000FF));
    tab->setProperty(Property::Background, std::int64_t(-1));
    EXPECT_EQ(tabs->tabBar()->tabTextColor(1), QColor(255, 0, 0));
    EXPECT_FALSE(tabs->tabBar()->tabData(1).isValid());
    tab->setProperty(Property::Background, std::int64_t(0x00FFFF));
    EXPECT_EQ(tabs->tabBar()->tabData(1).value<QColor>(), QColor(255, 255, 0));
    EXPECT_EQ(runtime::valueToNumber(tab->property(Property::Foreground)), 0xFF);

    w.host.control(9)->setHidden(true);
    EXPECT_FALSE(tabs->isTabVisible(2));
    w.host.control(9)->setHidden(false);
    EXPECT_TRUE(tabs->isTabVisible(2));

    // Disabling the sheet disables what stands on it: a button there never acts.
    // It stays on the tab it showed (a form opened to delete shows its first
    // page), and says nothing of tabs changing.
    w.host.events.clear();
    w.sheet->setEnabled(false);
    for (const int tab : {2, 5, 9})
        w.host.control(tab)->setEnabled(false);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(runtime::valueToNumber(w.sheet->property(Property::Selected)), 2);
    EXPECT_TRUE(w.host.events.empty());
    EXPECT_FALSE(w.button->isEnabled());
    EXPECT_FALSE(w.host.control(6)->isEnabled());
    qobject_cast<QPushButton*>(w.button->widget())->click();
    EXPECT_TRUE(w.host.eventsOf(EVENT::Accepted).empty());
    w.sheet->setEnabled(true);
    for (const int tab : {2, 5, 9})
        w.host.control(tab)->setEnabled(true);
    EXPECT_TRUE(w.button->isEnabled());
}

TEST(ControlsSheet, PositionsAreWindowCoordinatesWhateverTheContainer)
{
    SheetWindow w;
    w.sheet->setProperty(Property::Selected, std::int64_t(5));
    QApplication::processEvents();
    QWidget* entry = w.host.control(6)->widget();
    const QRect declared = w.host.toPixels({40, 30, 80, 12});
    EXPECT_EQ(entry->mapTo(w.host.window.get(), QPoint(0, 0)), declared.topLeft());
    EXPECT_EQ(entry->size(), declared.size());

    // Properties move in dialog units.
    Control* button = w.button;
    button->setProperty(Property::X, std::int64_t(100));
    button->setProperty(Property::Y, std::int64_t(60));
    EXPECT_EQ(runtime::valueToNumber(button->property(Property::X)), 100);
    EXPECT_EQ(button->widget()->mapTo(w.host.window.get(), QPoint(0, 0)), w.host.toPixels({100, 60, 0, 0}).topLeft());

    // The resize service moves controls inside tabs in window coordinates
    // too: the sheet takes the room the window gains, and a page without a
    // list spreads its fields over the sheet in proportion.
    ResizeService resize;
    resize.setOriginalSize({600, 400});
    resize.registerControls(w.host, {1, 6, 7});
    resize.resized({1200, 800});
    QApplication::processEvents();
    const QRect sheetBefore = w.host.toPixels({4, 4, 200, 120});
    const QRect sheetNow(w.sheet->widget()->mapTo(w.host.window.get(), QPoint(0, 0)), w.sheet->widget()->size());
    EXPECT_EQ(sheetNow.size(), sheetBefore.size() + QSize(600, 400));
    const double across = double(sheetNow.width()) / sheetBefore.width();
    EXPECT_NEAR(entry->mapTo(w.host.window.get(), QPoint(0, 0)).x(),
                sheetNow.x() + (declared.x() - sheetBefore.x()) * across, 1);
    EXPECT_NEAR(entry->width(), declared.width() * across, 1);
    EXPECT_EQ(entry->height(), declared.height()); // one line stays one line
}

TEST(ControlsShapes, ProgressImageGroupBoxAndLine)
{
    RecordingHost host;
    std::int32_t done = 30;
    ControlDecl progress = declare(1, ControlKind::Progress, {5, 5, 100, 10});
    progress.use = done;
    progress.rangeHigh = 60;
    Control& bar = host.add(progress);
    auto* qbar = qobject_cast<QProgressBar*>(bar.widget());
    EXPECT_EQ(qbar->maximum(), 60);
    EXPECT_EQ(qbar->value(), 30);
    done = 500;
    bar.display();
    EXPECT_EQ(qbar->value(), 60);

    ControlDecl image = declare(2, ControlKind::Image, {5, 20, 20, 20});
    image.icon = "Delete.ico";
    image.flags = Hidden;
    Control& picture = host.add(image);
    EXPECT_TRUE(picture.isHidden());
    EXPECT_FALSE(qobject_cast<QLabel*>(picture.widget())->pixmap().isNull());
    picture.setHidden(false);
    EXPECT_FALSE(picture.widget()->isHidden());

    // Qt reads a group's title as a caption, as the declaration is written:
    // "&" marks the hot key, "&&" is drawn as "&".
    Control& group = host.add(declare(3, ControlKind::Group, {5, 50, 100, 40}, "&Anschrift"));
    EXPECT_EQ(qobject_cast<QGroupBox*>(group.widget())->title(), "&Anschrift");
    group.setProperty(Property::Text, std::string("[Müller && Söhne GmbH]"));
    group.display();
    EXPECT_EQ(qobject_cast<QGroupBox*>(group.widget())->title(), QString::fromUtf8("[Müller && Söhne GmbH]"));

    // A line of 84 units wide and no height is one pixel high; a box of 12 by 12 stays that size.
    Control& line = host.add(declare(4, ControlKind::Line, {5, 25, 84, 0}));
    EXPECT_EQ(line.widget()->geometry(), QRect(8, 41, 126, 1));
    ControlDecl box = declare(5, ControlKind::Box, {5, 27, 12, 12});
    box.foreground = 0x0000FF;
    Control& marker = host.add(box);
    EXPECT_EQ(marker.widget()->size(), QSize(18, 20));
    EXPECT_TRUE(marker.widget()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(ControlsShapes, RegionReportsTheMouseInWindowPixels)
{
    RecordingHost host;
    host.add(declare(1, ControlKind::Group, {0, 0, 200, 150}, "Kalender"));
    Control& region = host.add(declare(19, ControlKind::Region, {5, 27, 84, 72}, {}, 1));
    host.window->show();
    QApplication::processEvents();
    const QPointF inside(10, 20);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, region.widget()->mapToGlobal(inside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(region.widget(), &release);
    ASSERT_EQ(eventNumbers(host.events), std::vector<int>{EVENT::MouseUp});
    EXPECT_EQ(host.events[0].control, 19);
    EXPECT_EQ(host.events[0].details.keyCode, 1);
    const QRect declared = host.toPixels({5, 27, 84, 72});
    EXPECT_EQ(host.events[0].details.mouse, declared.topLeft() + QPoint(10, 20));
}

TEST(ControlsDragDrop, OnlyMatchingIdsReachTheTarget)
{
    RecordingHost host;
    TableSource rows({{std::string("Hauptstr. 1")}});
    ControlDecl list = declare(30, ControlKind::List, {5, 5, 100, 60});
    list.format = "80L(1)~Adresse~@s30@";
    list.from = &rows;
    list.dragId = "FromAdrAdrList";
    Control& source = host.add(list);
    ControlDecl box = declare(31, ControlKind::Box, {110, 5, 100, 60}, "Primäre Anschrift");
    box.dropIds = {"FromTelList", "FromAdrAdrList"};
    Control& target = host.add(box);
    ControlDecl other = declare(32, ControlKind::Prompt, {110, 70, 60, 10}, "Telefon");
    other.dropIds = {"FromTelList"};
    Control& telephone = host.add(other);

    EXPECT_EQ(matchingDropId(source.decl(), target.decl()), "FromAdrAdrList");
    EXPECT_FALSE(deliverDrop(source, telephone));
    EXPECT_TRUE(host.events.empty());

    ASSERT_TRUE(deliverDrop(source, target));
    ASSERT_EQ(eventNumbers(host.events), (std::vector<int>{EVENT::Drag, EVENT::Drop}));
    EXPECT_EQ(host.events[0].control, 30);
    EXPECT_EQ(host.events[1].control, 31);
    // The source sets the text while handling Drag, the target reads it on Drop.
    setDropText("DE   Bayern");
    EXPECT_EQ(dropText(), "DE   Bayern");
    EXPECT_EQ(dropId(), "FromAdrAdrList");

    // A disabled target takes nothing, nor does a source without a drag id.
    host.events.clear();
    target.setEnabled(false);
    EXPECT_FALSE(deliverDrop(source, target));
    target.setEnabled(true);
    EXPECT_FALSE(deliverDrop(target, source));
    EXPECT_TRUE(host.events.empty());
}

TEST(ControlsDragDrop, DraggingWithTheMouse)
{
    RecordingHost host;
    TableSource rows({{std::string("0711 1234")}, {std::string("030 999")}});
    ControlDecl list = declare(40, ControlKind::List, {5, 5, 100, 60});
    list.format = "80L(1)~Nummer~@s25@";
    list.from = &rows;
    list.dragId = "FromTelList";
    Control& source = host.add(list);
    ControlDecl box = declare(41, ControlKind::Box, {120, 5, 100, 60});
    box.dropIds = {"FromTelList"};
    Control& target = host.add(box);
    host.window->show();
    QApplication::processEvents();

    QWidget* viewport = qobject_cast<QTableView*>(source.widget())->viewport();
    const QPoint start(10, 10);
    const QPoint globalStart = viewport->mapToGlobal(start);
    const QPoint globalEnd = target.widget()->mapToGlobal(QPoint(20, 20));
    QMouseEvent press(QEvent::MouseButtonPress, start, globalStart, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    const QPoint endLocal = viewport->mapFromGlobal(globalEnd);
    QMouseEvent move(QEvent::MouseMove, endLocal, globalEnd, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, endLocal, globalEnd, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    EXPECT_EQ(eventNumbers(host.events), (std::vector<int>{EVENT::NewSelection, EVENT::Drag, EVENT::Drop}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Let go outside any target: no drag, no drop.
    host.events.clear();
    QApplication::sendEvent(viewport, &press);
    const QPoint nowhere = viewport->mapToGlobal(QPoint(10, 400));
    QMouseEvent away(QEvent::MouseMove, viewport->mapFromGlobal(nowhere), nowhere, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &away);
    QMouseEvent letGo(QEvent::MouseButtonRelease, viewport->mapFromGlobal(nowhere), nowhere, Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &letGo);
    EXPECT_EQ(eventNumbers(host.events), std::vector<int>{EVENT::NewSelection});
}

// A sheet destroyed before the list on one of its tabs takes the list's
// widgets with it; the list must not touch them on the way out (the sanitizer
// build reports any call into the half-destroyed table).
TEST(ControlsSheet, ListOnATabSurvivesTheSheetGoingFirst)
{
    TableSource source({{std::string("Abel"), std::int64_t(1)}, {std::string("Zander"), std::int64_t(2)}});
    {
        RecordingHost host;
        host.add(declare(1, ControlKind::Sheet, {4, 4, 300, 160}));
        host.add(declare(2, ControlKind::Tab, {}, "&Liste", 1));
        ControlDecl list = declare(3, ControlKind::List, {8, 20, 260, 120}, {}, 2);
        list.format = "80L(2)|F~Name~@s30@40R(2)~Nr~@n6@";
        list.from = &source;
        list.flags = Immediate;
        Control& made = host.add(list);
        host.window->show();
        QApplication::processEvents();
        ASSERT_NE(qobject_cast<QTableView*>(made.widget()), nullptr);
        // The sheet (number 1) is destroyed first, as a window tears its controls down.
        host.controls.erase(1);
        QApplication::processEvents();
    }
    SUCCEED();
}
