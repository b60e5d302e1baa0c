// The print choice: which radios can be chosen with how many marks, which
// choices print (and how), the defaults of every call, and a print run from
// the dialog that stays open afterwards.

#include "output/printchoice.h"
#include "output_fixture.h"

namespace {
using namespace outputtest;
namespace cc = output::PrintChoiceControl;

TEST(PrintChoice, RadiosThatCanBeChosenByMarksAndRange)
{
    // Each row gives the number of marked addresses and the chosen range, with whether the
    // "marked" radio and the address-list radio should then be enabled.
    struct Case {
        int marks;
        std::uint8_t range;
        bool markedAddresses;
        bool addressList;
    };
    // The marked radio is enabled from one mark on, whatever the range. The list is enabled for
    // all addresses, and for the marked ones only with two or more marks.
    const Case cases[] = {
        {0, output::CurrentAddress, false, false}, {0, output::AllAddresses, false, true},
        {0, output::MarkedAddresses, false, false},
        {1, output::CurrentAddress, true, false},  {1, output::AllAddresses, true, true},
        {1, output::MarkedAddresses, true, false}, // one mark is no list
        {2, output::CurrentAddress, true, false},  {2, output::AllAddresses, true, true},
        {2, output::MarkedAddresses, true, true},
    };
    for (const Case& c : cases) {
        // The range comes first and the mark count second, the reverse of the table's field order.
        const auto radios = output::PrintChoiceEnabled(c.range, c.marks);
        EXPECT_EQ(radios.markedAddresses, c.markedAddresses) << c.marks << "/" << int(c.range);
        EXPECT_EQ(radios.addressList, c.addressList) << c.marks << "/" << int(c.range);
    }
}

TEST(PrintChoice, OnlyTheAddressListOverAllOrTheMarkedPrints)
{
    using Result = std::optional<std::uint8_t>;
    // All twelve range and layout pairs are checked, and only two of them yield a value.
    for (std::uint8_t range = 1; range <= 3; ++range)
        for (std::uint8_t layout = 1; layout <= 4; ++layout) {
            // An empty optional means that pair prints nothing.
            Result expected;
            if (layout == output::AddressListA4 && range == output::AllAddresses)
                expected = 0;
            if (layout == output::AddressListA4 && range == output::MarkedAddresses)
                expected = 1;
            EXPECT_EQ(output::PrintChoiceReport(range, layout), expected) << int(range) << "/" << int(layout);
        }
}

class PrintChoiceWindow : public OutputTest {
protected:
    ui::Window& open(std::vector<std::int32_t> marks)
    {
        startWithMarks(std::move(marks), [] { output::AdressPrintWhat(7, 4); });
        ui::Window& window = waitFor("P1$WINDOW");
        // Settling lets the dialog finish enabling its radios before the test reads them.
        driver.settle();
        return window;
    }
    bool enabled(ui::Window& window, int control) { return window.control(control)->isEnabled(); }
    int value(ui::Window& window, int option)
    {
        // Reads the control's current value as a number, so it can be compared with the range and
        // layout constants.
        return int(runtime::valueToNumber(window.control(option)->decl().use.get()));
    }
};

TEST_F(PrintChoiceWindow, DefaultsOnEveryCallAndTheRadiosFollowTheRange)
{
    // The dialog is run twice so the second call shows that the defaults come back after the first
    // call changed both range and layout.
    for (int call = 0; call < 2; ++call) {
        ui::Window& window = open({});
        EXPECT_EQ(window.property(0, ui::Property::Title), runtime::Value(std::string("Druck Optionen")));
        EXPECT_EQ(value(window, cc::Range), output::AllAddresses) << call;
        EXPECT_EQ(value(window, cc::Layout), output::AddressListA4) << call;
        EXPECT_FALSE(enabled(window, cc::Marked));
        EXPECT_FALSE(enabled(window, cc::Envelopes));
        EXPECT_TRUE(enabled(window, cc::List));
        EXPECT_TRUE(enabled(window, cc::Print));

        // With the current address chosen, both the list and Print are disabled.
        clickRadio(window, cc::Current);
        EXPECT_FALSE(enabled(window, cc::List));
        EXPECT_FALSE(enabled(window, cc::Print));
        EXPECT_EQ(value(window, cc::Layout), output::AddressListA4); // disabling changes no choice
        clickRadio(window, cc::Book);
        // Back on all addresses the list is enabled again, but Book is still the chosen layout.
        clickRadio(window, cc::All);
        EXPECT_TRUE(enabled(window, cc::List));
        EXPECT_FALSE(enabled(window, cc::Print)); // the address book prints nothing
        driver.press(window, cc::Cancel);
        waitForEnd();
        EXPECT_EQ(response, core::RequestCancelled);
    }
    // Neither cancelled run produced a print job.
    EXPECT_TRUE(jobs.empty());
}

// One marked address: the list cannot be chosen again, but as it was still
// chosen, "Drucken" prints that address; the dialog stays open for another run.
TEST_F(PrintChoiceWindow, PrintsTheMarkedAddressesAndStaysOpen)
{
    addAddresses(4, [](core::Adressen& adr, int i) { adr.NAME = "N" + std::to_string(i); });
    // Only address 3 is marked.
    ui::Window& window = open({3});
    EXPECT_TRUE(enabled(window, cc::Marked));
    clickRadio(window, cc::Marked);
    // With a single mark the list radio is disabled, yet the layout is still the A4 list, so Print
    // stays enabled.
    EXPECT_FALSE(enabled(window, cc::List));
    EXPECT_TRUE(enabled(window, cc::Print));
    driver.press(window, cc::Print);
    chooseDestination(output::PrintReport);
    runProgress();
    ASSERT_TRUE(driver.runUntil([&] { return jobs.size() == 1; }));
    EXPECT_EQ(jobs[0].numbers(), std::vector<int>{3});
    driver.settle();
    ASSERT_TRUE(isOpen("P1$WINDOW"));

    // The layout is still the address list, so switching to all addresses prints all four numbers
    // in a second job.
    clickRadio(window, cc::All);
    driver.press(window, cc::Print);
    chooseDestination(output::PrintReport);
    runProgress();
    ASSERT_TRUE(driver.runUntil([&] { return jobs.size() == 2; }));
    EXPECT_EQ(jobs[1].numbers(), (std::vector<int>{1, 2, 3, 4}));
    // Closing the window box ends the request as cancelled, just as Cancel does.
    driver.closeBox(window);
    waitForEnd();
    EXPECT_EQ(response, core::RequestCancelled);
}

} // namespace
