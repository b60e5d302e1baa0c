#pragma once
// The address windows follow their size: resized or maximised in the frame,
// their lists grow and show more rows, the controls below them move down
// with them and keep their distance (no empty band opens between), and the
// window never shrinks below the size it is declared with.

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>

#include "../support/driver.h"
#include "runtime/ui/window.h"

namespace addresstest {

// A frame window, as the program's: the address windows opened after it
// stand in it as its child windows, maximised inside it whatever the
// window manager does with windows of their own.
class ChildWindowFrame {
public:
    explicit ChildWindowFrame(testsupport::WindowDriver& driver)
    {
        namespace ui = runtime::ui;
        driver.start([] {
            ui::WindowDecl decl;
            decl.label = "FRAME";
            decl.kind = ui::WindowKind::Frame;
            decl.title = "Rahmen";
            decl.maximised = true;
            ui::Window frame(decl);
            frame.open();
            while (frame.accept()) {
            }
        });
        frame_ = driver.waitForWindow("FRAME");
    }
    bool open() const { return frame_ != nullptr; }

private:
    runtime::ui::Window* frame_ = nullptr;
};

// `rows` counts the rows the list shows now (more of them once it grows when
// there are more to show); `below` is a control under the list.
inline void expectListsFollowTheWindowsSize(testsupport::WindowDriver& driver, runtime::ui::Window& window,
                                            int list, int below, const std::function<int()>& rows, bool moreToShow)
{
    namespace ui = runtime::ui;
    QWidget* top = window.topLevel();
    QWidget* content = window.widget();
    QWidget* listWidget = window.control(list)->widget();
    QWidget* belowWidget = window.control(below)->widget();
    const QSize declared = content->size();
    const int listHeight = listWidget->height();
    const int belowTop = belowWidget->mapTo(content, QPoint(0, 0)).y();
    const auto gapBelowList = [&] {
        return belowWidget->mapTo(content, QPoint(0, 0)).y()
               - (listWidget->mapTo(content, QPoint(0, 0)).y() + listWidget->height());
    };
    const int gap = gapBelowList();
    const int visible = int(runtime::valueToNumber(window.property(list, ui::Property::Items)));
    const int shown = rows();

    top->resize(top->width() * 3 / 2, top->height() * 2);
    ASSERT_TRUE(driver.runUntil([&] {
        return int(runtime::valueToNumber(window.property(list, ui::Property::Items))) > visible * 3 / 2;
    })) << "the list shows " << runtime::valueToNumber(window.property(list, ui::Property::Items)) << " rows";
    driver.settle();
    EXPECT_GT(listWidget->height(), listHeight * 3 / 2);
    if (moreToShow)
        EXPECT_GT(rows(), shown * 3 / 2);
    else
        EXPECT_EQ(rows(), shown);
    // What stood below the list still does, moved down with the window.
    EXPECT_GT(belowWidget->mapTo(content, QPoint(0, 0)).y(), listWidget->mapTo(content, QPoint(0, 0)).y() + listWidget->height());
    EXPECT_GT(belowWidget->mapTo(content, QPoint(0, 0)).y(), belowTop * 3 / 2);
    EXPECT_NEAR(gapBelowList(), gap, 2) << "the list takes the height the window gained";

    // Made as small as can be, it keeps its declared size; maximised from
    // there, it grows and its list shows more rows than declared.
    const auto items = [&] { return int(runtime::valueToNumber(window.property(list, ui::Property::Items))); };
    top->resize(10, 10);
    ASSERT_TRUE(driver.runUntil([&] { return items() == visible; })) << "made small, it shows " << items() << " rows";
    driver.settle();
    EXPECT_GE(content->width(), declared.width());
    EXPECT_GE(content->height(), declared.height());
    top->showMaximized();
    ASSERT_TRUE(driver.runUntil([&] { return items() > visible; })) << "maximised, it shows " << items() << " rows";
    driver.settle();
    EXPECT_GT(content->width(), declared.width());
    EXPECT_GT(content->height(), declared.height());
    EXPECT_NEAR(gapBelowList(), gap, 2) << "maximised";
    top->showNormal();
    driver.settle();
}

} // namespace addresstest
