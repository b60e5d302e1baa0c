/*
 * Marks the sheet's selected tab by saving its background and font colour before recolouring it;
 * moved writes the saved pair back to the old tab, then marks the newly selected one.
 */
#include "core/forms/tabmarking.h"

namespace core {

namespace ui = runtime::ui;

namespace {
constexpr std::int64_t Red = 0x0000FF; // a Windows colour value
}

void TabMarking::mark()
{
    tab_ = int(runtime::valueToNumber(window_.property(sheet_, ui::Property::Selected)));
    // A selection of 0 means no tab. tab_ stays 0, so the next moved restores nothing.
    if (tab_ == 0)
        return;
    // Read before the overwrites below, since moved writes exactly these values back.
    background_ = window_.property(tab_, ui::Property::Background);
    fontColour_ = window_.property(tab_, ui::Property::FontColour);
    window_.setProperty(tab_, ui::Property::FontColour, Red);
    window_.setProperty(tab_, ui::Property::Background, std::int64_t(-1));
}

void TabMarking::moved()
{
    if (tab_ != 0) {
        window_.setProperty(tab_, ui::Property::Background, background_);
        window_.setProperty(tab_, ui::Property::FontColour, fontColour_);
    }
    mark();
}

} // namespace core
