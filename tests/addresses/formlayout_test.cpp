// The address windows as declared: every control on a tab stands inside the
// sheet that shows the tab, so no entry is cut off or out of reach.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "addresses/adressadress.h"
#include "addresses/adressform.h"
#include "addresses/ansprechpartner.h"
#include "addresses/entryforms.h"
#include "runtime/base/threaddata.h"
#include "runtime/ui/window.h"

namespace addresstest {
namespace {

namespace ui = runtime::ui;

// Each case pairs a test name with the function that builds one window's declaration.
struct Layout {
    const char* name;
    ui::WindowDecl (*build)();
};

// The names only label the test instances; the suite below strips everything but letters and
// digits, so "e-mail" becomes "email" and "user value" becomes "uservalue".
const Layout kLayouts[] = {
    {"address", addresses::UpdateAdressenWindow},
    {"contact", addresses::UpdateAnsprechpartnerWindow},
    {"postal", addresses::UpdateAdressAdressWindow},
    {"telephone", addresses::UpdateAdrTelWindow},
    {"fax", addresses::UpdateAdrFaxWindow},
    {"e-mail", addresses::UpdateAdrEMailWindow},
    {"web", addresses::UpdateAdrWWWWindow},
    {"bank", addresses::UpdateAdrBankWindow},
    {"date", addresses::UpdateAdrEventWindow},
    {"user value", addresses::UpdateAdrUserWindow},
};

// Edges may touch: inner x=10, width=20 ends at 30, which fits an outer x=0, width=30.
bool inside(const ui::DialogRect& inner, const ui::DialogRect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

class FormLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(FormLayout, EveryControlOnATabStandsInsideItsSheet)
{
    runtime::ThreadData data;
    runtime::ScopedThreadData use(data);
    const ui::WindowDecl window = GetParam().build();
    // Maps control numbers to their declarations so parents can be looked up; a repeated number
    // keeps the last control.
    std::map<int, const ui::ControlDecl*> byNumber;
    for (const ui::ControlDecl& control : window.controls)
        byNumber[control.number] = &control;
    // The sheet whose tab shows `control`, through tabs and groups.
    auto sheetOf = [&](const ui::ControlDecl& control) -> const ui::ControlDecl* {
        const ui::ControlDecl* at = &control;
        // Walks up the parents until the first tab; a parent of 0 ends the walk, and the guard
        // stops after eight steps.
        for (int guard = 0; guard < 8 && at->parent; ++guard) {
            const auto found = byNumber.find(at->parent);
            if (found == byNumber.end())
                return nullptr;
            at = found->second;
            // The tab's own parent is the sheet; a tab whose parent is not declared yields no
            // sheet.
            if (at->kind == ui::ControlKind::Tab)
                return byNumber.count(at->parent) ? byNumber[at->parent] : nullptr;
        }
        return nullptr;
    };
    int checked = 0;
    for (const ui::ControlDecl& control : window.controls) {
        // Tabs are skipped, and so are controls with no tab above them.
        if (control.kind == ui::ControlKind::Tab)
            continue;
        const ui::ControlDecl* sheet = sheetOf(control);
        if (!sheet)
            continue;
        ++checked;
        EXPECT_TRUE(inside(control.at, sheet->at))
            << "control " << control.number << " \"" << control.text << "\" at " << control.at.x << ","
            << control.at.y << " " << control.at.width << "x" << control.at.height << " leaves sheet "
            << sheet->number << " at " << sheet->at.x << "," << sheet->at.y << " " << sheet->at.width << "x"
            << sheet->at.height;
    }
    // Guards against a window whose controls never resolve to a sheet, which would otherwise pass
    // without checking anything.
    EXPECT_GT(checked, 0) << "no control found on a tab";
}

INSTANTIATE_TEST_SUITE_P(Windows, FormLayout, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             // Test names may hold only letters, digits and underscores, hence the
                             // filter.
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace
} // namespace addresstest
