// The information window: several at once on their own threads, the
// version tab, and no placement kept.
#include "core/information.h"

#include <QLabel>
#include <QTabWidget>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "core/tables.h"
#include "frame_fixture.h"

namespace {

using namespace core;
using frametest::FrameTest;
namespace ui = runtime::ui;
namespace ic = InformationControl;

// Fixture that runs InformationWindow on threads started by the driver and records each run's
// GlobalResponse, so the tests wait on responses.size() to learn how many windows have returned.
class InformationWindowTest : public FrameTest {
protected:
    // Starts one window on a new thread; the count of ended ones goes up when it returns.
    void startOne()
    {
        driver.start([this] {
            InformationWindow();
            // The response is pushed only after InformationWindow returns, so each entry in
            // responses stands for one window that has ended.
            responses.push_back(requests().GlobalResponse);
        });
    }

    // Yields the trimmed text when the control's widget is a QLabel, else the marker "(no label)",
    // so a wrong control type shows up as a failed comparison rather than a null dereference.
    static std::string shown(ui::Window& window, int control)
    {
        auto* label = qobject_cast<QLabel*>(window.control(control)->widget());
        return label ? label->text().trimmed().toStdString() : std::string("(no label)");
    }

    std::vector<int> responses;
};

TEST_F(InformationWindowTest, TwoWindowsSideBySideOnTwoThreadsEachShowingTheVersion)
{
    startOne();
    startOne();
    // Both starts are asynchronous, so the test polls until two windows named "P1$WINDOW" exist
    // before it indexes open[0] and open[1].
    ASSERT_TRUE(driver.runUntil([&] { return windows("P1$WINDOW").size() == 2; }));
    const std::vector<ui::Window*> open = windows("P1$WINDOW");
    EXPECT_NE(open[0]->thread(), open[1]->thread());
    for (ui::Window* w : open) {
        EXPECT_EQ(runtime::valueToText(w->property(0, ui::Property::Title)), "Informationen");
        EXPECT_EQ(shown(*w, ic::ProgramName), "Korvindal 2000");
        EXPECT_EQ(shown(*w, ic::Version), "4.0");
        auto* sheet = qobject_cast<QTabWidget*>(w->control(ic::Sheet)->widget());
        ASSERT_NE(sheet, nullptr);
        std::vector<std::string> captions;
        for (int i = 0; i < sheet->count(); ++i)
            captions.push_back(sheet->tabText(i).toStdString());
        EXPECT_EQ(captions, (std::vector<std::string>{"&Entwickler", "&Version", "&Professionell", "&Individual",
                                                      "Source", "Add ..."}));
        // It opens on its first tab, whose static texts take no keyboard:
        // the sheet has it, so the arrow keys turn the tabs at once.
        EXPECT_EQ(sheet->currentIndex(), 0);
        // The program-side Selected value of the sheet must name MakerTab, agreeing with the Qt
        // current index 0 checked above.
        EXPECT_EQ(number(*w, ui::Property::Selected, ic::Sheet), ic::MakerTab);
    }
    // Focus is polled because it may settle after the window appears.
    ASSERT_TRUE(driver.runUntil([&] { return testsupport::hasKeyboardFocus(*open[1], ic::Sheet); }));

    // Closing one leaves the other open.
    driver.closeBox(*open[0]);
    ASSERT_TRUE(driver.runUntil([&] { return responses.size() == 1; }));
    ASSERT_EQ(windows("P1$WINDOW").size(), 1u);
    // The window left open is the second one, not a new one.
    EXPECT_EQ(windows("P1$WINDOW")[0], open[1]);
    driver.closeBox(*open[1]);
    ASSERT_TRUE(driver.runUntil([&] { return responses.size() == 2; }));
    // Ending a window through its close box gives RequestCancelled.
    EXPECT_EQ(responses, (std::vector<int>{RequestCancelled, RequestCancelled}));
}

TEST_F(InformationWindowTest, OpensAtTheDefaultPlaceEveryTimeAndWritesNoSettings)
{
    startOne();
    ui::Window* w = driver.waitForWindow("P1$WINDOW");
    ASSERT_NE(w, nullptr);
    driver.settle();
    const int x = number(*w, ui::Property::X);
    const int y = number(*w, ui::Property::Y);
    // Moving the window by 150 and 120 means that a kept placement would show up as a changed X or
    // Y when it is opened again.
    w->setProperty(0, ui::Property::X, std::int64_t(x + 150));
    w->setProperty(0, ui::Property::Y, std::int64_t(y + 120));
    driver.closeBox(*w);
    ASSERT_TRUE(driver.runUntil([&] { return responses.size() == 1; }));
    // Closing must not create a settings file.
    EXPECT_FALSE(std::filesystem::exists("vmormin.ini"));

    startOne();
    w = driver.waitForWindow("P1$WINDOW");
    ASSERT_NE(w, nullptr);
    driver.settle();
    // The second window opens at the first one's original place, not at x + 150, y + 120.
    EXPECT_EQ(number(*w, ui::Property::X), x);
    EXPECT_EQ(number(*w, ui::Property::Y), y);
    driver.closeBox(*w);
    ASSERT_TRUE(driver.runUntil([&] { return responses.size() == 2; }));
}

} // namespace
