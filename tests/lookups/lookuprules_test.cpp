// The lookup lists' rules that need no window.
#include "lookups/lookuprules.h"

#include <gtest/gtest.h>

#include "runtime/ui/events.h"
#include "runtime/ui/keycodes.h"

namespace {

using lookups::IsBuiltInAnrede;
using lookups::IsBuiltInTitel;
namespace tb = lookups::BrowseToolbar;
using runtime::ui::EVENT;

// Trailing blanks and letter case are ignored, but a leading blank is not. A longer word such as
// "Herren" does not match, "(Keine)" is built in only as a salutation and "(KEIN)" only as a
// title, and the empty text matches neither.
TEST(LookupRules, BuiltInSalutationsAndTitleAreFoundClippedInAnyCase)
{
    const struct {
        const char* text;
        bool anrede;
        bool titel;
    } cases[] = {
        {"HERR", true, false},       {"Herr      ", true, false}, {"herr", true, false},
        {"Frau", true, false},       {"FAMILIE", true, false},    {"firma", true, false},
        {"(Keine)", true, false},    {"(KEIN)", false, true},     {"(kein)              ", false, true},
        {"Dr.", false, false},       {"Fräulein", false, false},  {"Herren", false, false},
        {" Herr", false, false},     {"", false, false},          {"KEIN", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsBuiltInAnrede(c.text), c.anrede);
        EXPECT_EQ(IsBuiltInTitel(c.text), c.titel);
    }
}

// Missing insert stamps are filled with the given day and time, including a lone missing time. The
// change stamps are set for a new category, a renamed one, or one that lacked creation stamps, and
// kept otherwise.
TEST(LookupRules, CategoryStampsFillMissingCreationAndMarkChanges)
{
    // These values differ from every seeded stamp, so each expected slot shows whether it came
    // from the record or from the stamp call.
    constexpr std::int32_t today = 82'000;
    constexpr std::int32_t now = 4'500'001;
    const struct {
        const char* what;
        std::int32_t insertDate, insertTime, changeDate, changeTime;
        const char* openedAs; // KATEGORIE as the form opened
        const char* savedAs;  // KATEGORIE at the save
        std::int32_t expected[4];
    } cases[] = {
        {"new category", 0, 0, 0, 0, "", "Kunden", {today, now, today, now}},
        {"unchanged, stamped", 81'000, 100, 81'500, 200, "Kunden", "Kunden", {81'000, 100, 81'500, 200}},
        {"renamed", 81'000, 100, 81'500, 200, "Kunden", "Stammkunden", {81'000, 100, today, now}},
        {"unchanged without creation stamps", 0, 0, 0, 0, "Kunden", "Kunden", {today, now, today, now}},
        {"only the time missing", 81'000, 0, 0, 0, "Kunden", "Kunden", {81'000, now, today, now}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::AdressKategorie record;
        record.INSERTDATE = c.insertDate;
        record.INSERTTIME = c.insertTime;
        record.CHANGEDATE = c.changeDate;
        record.CHANGETIME = c.changeTime;
        // A field outside the stamps, used to check that stamping leaves the rest of the record
        // alone.
        record.STATUS2 = 7;
        record.KATEGORIE = c.openedAs;
        // A snapshot of every field, in fields() order, as the form opened; StampKategorie
        // compares the saved record against it.
        std::vector<runtime::Value> opened;
        for (const auto* field : record.fields())
            opened.push_back(field->value());
        record.KATEGORIE = c.savedAs;
        lookups::StampKategorie(record, opened, today, now);
        EXPECT_EQ(record.INSERTDATE.get(), c.expected[0]);
        EXPECT_EQ(record.INSERTTIME.get(), c.expected[1]);
        EXPECT_EQ(record.CHANGEDATE.get(), c.expected[2]);
        EXPECT_EQ(record.CHANGETIME.get(), c.expected[3]);
        EXPECT_EQ(record.STATUS2.get(), 7);
    }
}

// Scrolling controls are forwarded to the list target, and Insert, Change and Delete become
// Accepted on their buttons. Help becomes the F1 key with no target, and the remaining controls
// map to nothing.
TEST(LookupRules, ToolbarForwardsScrollingToTheListAndEditingToTheButtons)
{
    // Distinct target numbers, so each expected action shows which target it names.
    lookups::ToolbarTargets targets;
    targets.LISTBOX = 1;
    targets.INSERTBUTTON = 2;
    targets.CHANGEBUTTON = 3;
    targets.DELETEBUTTON = 4;
    using Action = lookups::ToolbarAction;
    const struct {
        int accepted;
        std::optional<Action> expected;
    } cases[] = {
        {tb::Bottom, Action{EVENT::ScrollBottom, 1, 0}}, {tb::Top, Action{EVENT::ScrollTop, 1, 0}},
        {tb::PageDown, Action{EVENT::PageDown, 1, 0}},   {tb::PageUp, Action{EVENT::PageUp, 1, 0}},
        {tb::Down, Action{EVENT::ScrollDown, 1, 0}},     {tb::Up, Action{EVENT::ScrollUp, 1, 0}},
        {tb::Locate, Action{EVENT::Locate, 1, 0}},       {tb::Help, Action{0, 0, runtime::ui::KeyCodes::F1}},
        {tb::Insert, Action{EVENT::Accepted, 2, 0}},     {tb::Change, Action{EVENT::Accepted, 3, 0}},
        {tb::Delete, Action{EVENT::Accepted, 4, 0}},     {tb::History, std::nullopt},
        // No select button in the salutation list: its toolbar control does nothing.
        {tb::Select, std::nullopt},                      {1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accepted);
        EXPECT_EQ(lookups::ToolbarForward(targets, c.accepted), c.expected);
    }
    // A target never bound is not posted to.
    EXPECT_EQ(lookups::ToolbarForward({}, tb::Change), std::nullopt);
}

} // namespace
