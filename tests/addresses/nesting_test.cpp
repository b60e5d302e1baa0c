// The deepest chain of windows on one runtime thread: the address form, its
// date form and the calendar, on a thread started with the stack the frame
// gives a table window. Its stack must hold the chain with room to spare, in
// the sanitizer build as well (whose frames are larger).
#include "addressform_fixture.h"
#include "addresses/entryforms.h"
#include "core/calendar.h"
#include "runtime/ui/scheduler.h"

namespace addresstest {
namespace {

namespace ef = addresses::EntryForm;

// The frame's stack for a table window.
constexpr std::size_t kTableWindowStack = 25000;

// The stack a fiber's pages have been written down to: fresh pages are zero,
// so the lowest non-zero byte above `bottom` marks the deepest use.
#if defined(__GNUC__)
__attribute__((no_sanitize_address))
#endif
std::size_t deepestUse(const char* top, std::size_t size)
{
    // Stay clear of the guard page below the stack.
    const char* bottom = top - size + 8192;
    const char* p = bottom;
    while (p < top && *p == 0)
        ++p;
    return std::size_t(top - p);
}

TEST_F(AddressForms, TheAddressFormItsDateFormAndTheCalendarFitTheStackOfATableWindow)
{
    const std::size_t stack = ui::Scheduler::effectiveStackSize(kTableWindowStack);
    std::size_t used = 0;
    done = false;
    driver.start(
        [&] {
            char top = 1;
            AcquireTable(TableId::Adressen);
            response = CallForm(InsertRecord, addresses::UpdateAdressen);
            ReleaseTable(TableId::Adressen);
            used = deepestUse(&top, stack);
            done = true;
        },
        kTableWindowStack);
    window = waitForForm("Adresse erfassen");
    ASSERT_NE(window, nullptr);
    window->setProperty(af::Sheet, ui::Property::Selected, std::int64_t(af::OtherTab));
    press(*window, af::InsertButton(ChildKind::Date));
    ui::Window* dates = waitForForm("Ereignis/Datum erfassen");
    ASSERT_NE(dates, nullptr);
    type(*dates, ef::Field(0), "Geburtstag");
    press(*dates, ef::Calendar);
    ui::Window* calendar = driver.window(core::CalendarWindowLabel);
    ASSERT_NE(calendar, nullptr);
    press(*calendar, core::CalendarControl::Ok);
    press(*dates, ef::Save);
    ASSERT_TRUE(driver.runUntil([&] { return active() == window; }));
    driver.settle();
    EXPECT_EQ(rows(*window, af::List(ChildKind::Date)), std::vector<std::string>{"Geburtstag"});
    press(*window, af::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);

    RecordProperty("stackBytes", std::to_string(stack));
    RecordProperty("usedBytes", std::to_string(used));
    EXPECT_GT(used, 0u);
    // Room to spare for what the chain does not reach here (a message box, the list below it).
    EXPECT_LT(used, stack / 2) << "of " << stack << " bytes";
}

} // namespace
} // namespace addresstest
