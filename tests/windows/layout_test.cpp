// Every window of the program, walked through the window resources the
// program registers: each text a control draws - captions, tabs, headings,
// titles and typical values (a five-digit postcode, a dd.mm.yyyy date, a
// seven-digit address number, a twenty-digit telephone number) - fits the
// room the control gives it, whole and in a size people read. Only a value
// longer than its column was declared for (the telephone number) may be cut,
// and then its tooltip shows it whole.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/driver.h"
#include "../support/tempdir.h"
#include "app/program.h"
#include "runtime/text/dates.h"
#include "runtime/ui/controls/standardcontrol.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/listformat.h"
#include "runtime/ui/resources.h"
#include "runtime/ui/window.h"

namespace runtime::ui {
// Test names and messages name a resource by its window.
void PrintTo(const WindowResource* resource, std::ostream* out)
{
    *out << resource->name();
}
} // namespace runtime::ui

namespace {

namespace ui = runtime::ui;
using runtime::Value;

const std::string Postcode = "79100";
const std::string Telephone = "01234567890123456789";
// An address number as an office with a million addresses has them.
const std::int64_t AddressNumber = 1000004;

// The typical value of a field by its label (a prompt or a column heading)
// and its picture; nothing where no typical value is known.
std::optional<Value> typicalValue(const std::string& label, const std::string& picture)
{
    if (picture.size() > 1 && (picture[1] == 'D' || picture[1] == 'd'))
        return Value(std::int64_t(runtime::text::date(12, 24, 2026)));
    if (label.find("PLZ") != std::string::npos)
        return Value(Postcode);
    if (label.find("Adr") != std::string::npos && label.find("Nr") != std::string::npos && picture.size() > 1
        && (picture[1] == 'n' || picture[1] == 'N'))
        return Value(AddressNumber);
    // Letter case counts: "Titel" is no telephone.
    for (const char* word : {"Tel", "Fax", "Nummer"})
        if (label.find(word) != std::string::npos)
            return Value(Telephone);
    return std::nullopt;
}

// Rows for a list or drop list: the typical value in every column that has
// one, the colours and icons of none.
class TypicalRows : public ui::ListSource {
public:
    TypicalRows(const std::string& formatText, const std::string& label, int rows) : rows_(rows)
    {
        ui::ListFormat format;
        try {
            format = ui::parseListFormat(formatText);
        } catch (const ui::ListFormatError&) {
        }
        if (format.columns.empty()) {
            fields_[0] = typicalValue(label, {}).value_or(Value(std::string("Eintrag")));
            return;
        }
        for (const ui::ListColumn& column : format.columns) {
            fields_[column.field] = typicalValue(column.header, column.picture).value_or(Value(std::string()));
            if (column.colours)
                for (int k = 0; k < 4; ++k)
                    fields_[column.colourField + k] = Value(std::int64_t(-1));
            if (column.icon)
                fields_[column.iconField] = Value(std::int64_t(0));
        }
    }
    int rowCount() const override { return rows_; }
    Value field(int, int index) const override
    {
        const auto found = fields_.find(index);
        return found == fields_.end() ? Value(std::int64_t(0)) : found->second;
    }

private:
    int rows_;
    std::map<int, Value> fields_;
};

// The prompt that names a data control: the one numbered just before it, else
// the nearest one to its left on its line.
std::string labelOf(const ui::WindowDecl& window, const ui::ControlDecl& control)
{
    const ui::ControlDecl* best = nullptr;
    for (const ui::ControlDecl& c : window.controls) {
        if (c.kind != ui::ControlKind::Prompt)
            continue;
        if (c.number == control.number - 1)
            return c.text;
        const int middle = c.at.y + c.at.height / 2;
        const bool onLine = middle >= control.at.y - 2 && middle <= control.at.y + control.at.height + 2;
        if (onLine && c.at.x < control.at.x && (!best || c.at.x > best->at.x))
            best = &c;
    }
    return best ? best->text : std::string();
}

// Gives the declared window the program's typical values, and its lists rows of them.
void fillTypicalValues(ui::WindowDecl& window, std::vector<std::unique_ptr<TypicalRows>>& sources)
{
    for (ui::ControlDecl& control : window.controls) {
        const std::string label = labelOf(window, control);
        switch (control.kind) {
        case ui::ControlKind::List:
        case ui::ControlKind::DropList:
        case ui::ControlKind::Combo:
            if (control.value.empty() || control.kind == ui::ControlKind::List) {
                sources.push_back(std::make_unique<TypicalRows>(control.format, label, 3));
                control.from = sources.back().get();
            }
            if (control.kind == ui::ControlKind::List)
                break;
            [[fallthrough]];
        case ui::ControlKind::Entry:
        case ui::ControlKind::String:
            if (control.use)
                if (const auto value = typicalValue(label, control.picture))
                    control.use.set(*value);
            break;
        default:
            break;
        }
    }
}

std::string describe(const ui::ShownText& text)
{
    std::ostringstream out;
    out << "\"" << text.text.toStdString() << "\" in " << QFontInfo(text.font).family().toStdString() << " "
        << text.font.pointSizeF() << " pt is " << QFontMetricsF(text.font).size(text.flags | Qt::TextSingleLine, text.text).width()
        << " px wide, its room " << text.room.width() << " px";
    return out.str();
}

bool fits(const ui::ShownText& text)
{
    return QFontMetricsF(text.font).size(text.flags | Qt::TextSingleLine, text.drawn()).width()
           <= text.room.width() + 0.01;
}

// Not smaller than people read, measured against the font the control shows.
bool readable(const ui::ShownText& text, const QFont& full)
{
    return text.font.pointSizeF() >= full.pointSizeF() * ui::SmallestTextScale - 0.01;
}

const ui::WindowResource* resourceNamed(const std::string& name)
{
    for (const ui::WindowResource* resource : ui::windowResources())
        if (resource->name() == name)
            return resource;
    return nullptr;
}

class EveryWindow : public ::testing::TestWithParam<const ui::WindowResource*> {
protected:
    // Opens the resource's window on a runtime thread of its own; it stays
    // open until close().
    ui::Window* open(const ui::WindowResource& resource)
    {
        auto shown = std::make_shared<ui::Window*>(nullptr);
        driver.start([this, &resource, shown] {
            ui::DeclaredWindow declared = resource.declare();
            std::vector<std::unique_ptr<TypicalRows>> sources;
            fillTypicalValues(declared.decl, sources);
            titles_[&resource] = declared.titles;
            retitled_[&resource] = declared.retitled;
            ui::Window window(std::move(declared.decl));
            window.open();
            *shown = &window;
            while (window.accept()) {
            }
            *shown = nullptr;
        });
        if (!driver.runUntil([&] { return *shown != nullptr; }))
            return nullptr;
        driver.settle();
        windows_.push_back(shown);
        return *shown;
    }

    // Every text a control shown now draws that does not fit.
    static void collectUnfitting(ui::Control& control, const std::string& where, std::set<std::string>& found)
    {
        auto* shown = dynamic_cast<ui::StandardControl*>(&control);
        if (!shown || !shown->widget() || !shown->widget()->isVisible())
            return;
        const std::string name = where + "control " + std::to_string(control.number()) + ": ";
        for (const ui::ShownText& text : shown->shownTexts()) {
            if (!fits(text))
                found.insert(name + describe(text));
            if (!readable(text, shown->widget()->font()))
                found.insert(name + "too small: " + describe(text));
            if (!text.cut.isEmpty() && text.text.toStdString() != Telephone)
                found.insert(name + "cut to \"" + text.cut.toStdString() + "\": " + describe(text));
        }
    }

    // Each control as the user sees it: on every tab of every sheet, and
    // each drop list opened.
    void collectUnfitting(ui::Window& window, std::set<std::string>& found, std::set<int>& sheetsSeen)
    {
        for (const auto& control : window.controls())
            collectUnfitting(*control, {}, found);
        for (const auto& control : window.controls())
            if (auto* box = qobject_cast<QComboBox*>(control->widget()); box && box->isVisible() && box->count() > 0) {
                box->showPopup();
                driver.settle();
                collectUnfitting(*control, "open ", found);
                box->hidePopup();
                driver.settle();
            }
        for (const auto& control : window.controls()) {
            if (control->kind() != ui::ControlKind::Sheet || !control->widget()->isVisible()
                || !sheetsSeen.insert(control->number()).second)
                continue;
            const int tabs = int(std::count_if(window.controls().begin(), window.controls().end(), [&](const auto& c) {
                return c->kind() == ui::ControlKind::Tab && c->decl().parent == control->number();
            }));
            for (int tab = 2; tab <= tabs; ++tab) {
                control->setChoice(tab);
                driver.settle();
                collectUnfitting(window, found, sheetsSeen);
            }
            control->setChoice(1);
            driver.settle();
        }
    }

    testsupport::TempDir dir;
    testsupport::WindowDriver driver;
    std::map<const ui::WindowResource*, std::vector<std::string>> titles_;
    std::map<const ui::WindowResource*, bool> retitled_;
    std::vector<std::shared_ptr<ui::Window*>> windows_;
};

TEST_P(EveryWindow, EveryTextFitsItsControl)
{
    const ui::WindowResource& resource = *GetParam();
    // Child windows stand in the frame, as in the program.
    if (resource.name() != "Main") {
        const ui::WindowResource* frame = resourceNamed("Main");
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(open(*frame), nullptr);
    }
    ui::Window* window = open(resource);
    ASSERT_NE(window, nullptr) << resource.name();

    std::set<std::string> problems;
    std::set<int> sheetsSeen;
    collectUnfitting(*window, problems, sheetsSeen);
    for (const std::string& problem : problems)
        ADD_FAILURE() << resource.name() << ", " << problem;

    // The titles it opens with and those its procedure gives it.
    std::vector<std::string> titles = titles_[&resource];
    if (!retitled_[&resource])
        titles.push_back(runtime::valueToText(window->property(0, ui::Property::Title)));
    for (const std::string& title : titles) {
        window->setProperty(0, ui::Property::Title, title);
        driver.settle();
        const std::optional<ui::ShownText> shown = window->shownTitle();
        ASSERT_TRUE(shown.has_value()) << resource.name();
        EXPECT_TRUE(fits(*shown)) << resource.name() << ", title: " << describe(*shown);
        // A title is drawn in the font of the program, not in the window's own.
        EXPECT_TRUE(readable(*shown, QApplication::font())) << resource.name() << ", title: " << describe(*shown);
    }
}

std::string nameOf(const ::testing::TestParamInfo<const ui::WindowResource*>& info)
{
    std::string name;
    for (char c : info.param->name())
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

std::vector<const ui::WindowResource*> everyWindow()
{
    // The program's own registration pulls in every layer, and with them
    // every window's resource.
    static const bool registered = (app::RegisterProgram(), true);
    (void)registered;
    std::vector<const ui::WindowResource*> resources = ui::windowResources();
    std::sort(resources.begin(), resources.end(),
              [](const auto* a, const auto* b) { return a->name() < b->name(); });
    return resources;
}

INSTANTIATE_TEST_SUITE_P(Program, EveryWindow, ::testing::ValuesIn(everyWindow()), nameOf);

TEST(WindowResources, EveryLayerRegistersItsWindows)
{
    // One window of each layer, and the windows opened only from other windows.
    std::set<std::string> names;
    for (const ui::WindowResource* resource : everyWindow())
        names.insert(resource->name());
    for (const char* name : {"Main", "PickDate", "BrowseAnrede", "UpdateAdressen", "AdressMaster", "PreviewReport",
                             "JumpToPage", "ProgressWindow", "AdressExport"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

} // namespace
