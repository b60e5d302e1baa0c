#pragma once
// Helpers of the runtime thread and window tests: a driver and a scripted
// responder per test, and small window declarations.

#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <vector>

#include "../support/driver.h"
#include "../support/responder.h"
#include "runtime/ui/scheduler.h"
#include "runtime/ui/window.h"

namespace runtime_test {

using namespace runtime::ui;

// A window with buttons 1 to `buttons` ("B1", "B2", ...).
inline WindowDecl buttonWindow(const std::string& label, int buttons = 2, WindowKind kind = WindowKind::Normal)
{
    WindowDecl decl;
    decl.label = label;
    decl.kind = kind;
    decl.title = label;
    decl.at = {Default, Default, 160, 80};
    for (int n = 1; n <= buttons; ++n) {
        ControlDecl button;
        button.number = n;
        button.kind = ControlKind::Button;
        button.text = "B" + std::to_string(n);
        button.at = {4 + 40 * (n - 1), 60, 36, 14};
        decl.controls.push_back(button);
    }
    return decl;
}

struct SeenEvent {
    int event;
    int field;
    bool operator==(const SeenEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SeenEvent& e)
{
    return out << "{" << e.event << "," << e.field << "}";
}

// The events a test cares about: what the program did, not what the window
// system happened to report (activation, resizing).
inline bool interesting(int event)
{
    return event != EVENT::GainFocus && event != EVENT::Sized;
}

class RuntimeTest : public ::testing::Test {
protected:
    testsupport::WindowDriver driver;
    testsupport::ScriptedResponder responder;
};

} // namespace runtime_test
