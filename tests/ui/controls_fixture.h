#pragma once
// Helpers of the control tests: one QApplication for the whole executable,
// and a host that records what the controls report instead of running a
// window's event loop.

#include <QApplication>
#include <QWidget>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/ui/control.h"
#include "runtime/ui/controls/factory.h"
#include "runtime/ui/dialogunits.h"

namespace controls_test {

inline void ensureApplication()
{
    if (qApp)
        return;
    static int argc = 1;
    static char name[] = "tests_ui";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives until the process ends, as the runtime's does
}

struct RecordedEvent {
    int event = 0;
    int control = 0;
    runtime::ui::EventDetails details;
};

class RecordingHost : public runtime::ui::ControlHost {
public:
    RecordingHost()
    {
        ensureApplication();
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
    }

    void queueEvent(int event, int control, const runtime::ui::EventDetails& details) override
    {
        events.push_back({event, control, details});
    }
    QRect toPixels(const runtime::ui::DialogRect& rect) const override
    {
        return runtime::ui::dialogToPixels(rect, units);
    }
    void setStatusMessage(const QString& text) override { status = text; }
    runtime::ui::Control* control(int number) override
    {
        auto it = controls.find(number);
        return it == controls.end() ? nullptr : it->second.get();
    }

    // Builds a control as a window would: parented to its tab, option box or the window.
    runtime::ui::Control& add(const runtime::ui::ControlDecl& decl);

    // Events of one kind, in order.
    std::vector<RecordedEvent> eventsOf(int event) const
    {
        std::vector<RecordedEvent> found;
        for (const auto& e : events)
            if (e.event == event)
                found.push_back(e);
        return found;
    }

    runtime::ui::DialogBaseUnits units{6, 13};
    std::unique_ptr<QWidget> window;
    std::map<int, std::unique_ptr<runtime::ui::Control>> controls;
    std::vector<RecordedEvent> events;
    QString status;
};

// Rows of a list kept in memory, as a queue would hold them.
class TableSource : public runtime::ui::ListSource {
public:
    TableSource() = default;
    TableSource(std::vector<std::vector<runtime::Value>> rows) : rows(std::move(rows)) {}
    int rowCount() const override { return int(rows.size()); }
    runtime::Value field(int row, int index) const override
    {
        if (row < 0 || row >= int(rows.size()) || index < 0 || index >= int(rows[row].size()))
            return std::string();
        return rows[row][index];
    }
    std::vector<std::vector<runtime::Value>> rows;
};

// A control declared at `at`, with its text and the control it stands in.
inline runtime::ui::ControlDecl declare(int number, runtime::ui::ControlKind kind, runtime::ui::DialogRect at,
                                        std::string text = {}, int parent = 0)
{
    runtime::ui::ControlDecl decl;
    decl.number = number;
    decl.kind = kind;
    decl.at = at;
    decl.text = std::move(text);
    decl.parent = parent;
    return decl;
}

// Event numbers of the recorded events, in order.
inline std::vector<int> eventNumbers(const std::vector<RecordedEvent>& events)
{
    std::vector<int> numbers;
    for (const auto& e : events)
        numbers.push_back(e.event);
    return numbers;
}

inline runtime::ui::Control& RecordingHost::add(const runtime::ui::ControlDecl& decl)
{
    QWidget* parent = window.get();
    if (decl.parent != 0)
        if (runtime::ui::Control* owner = control(decl.parent); owner && owner->widget())
            parent = owner->widget();
    auto built = runtime::ui::createStandardControl(decl, *this, parent);
    if (!built)
        throw std::logic_error("no control built for number " + std::to_string(decl.number));
    auto& slot = controls[decl.number];
    slot = std::move(built);
    return *slot;
}

} // namespace controls_test
