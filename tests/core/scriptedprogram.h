#pragma once
// Answers the program's message boxes from a script and catches its end.
//
// The boxes go to the shared scripted responder (unscripted ones get their
// default button); HALT ends in a ProgramHalted exception instead of ending
// the process, so a test sees the halt box and the end of the program.

#include <initializer_list>
#include <string>
#include <vector>

#include "../support/responder.h"
#include "runtime/ui/dialogs.h"

namespace coretest {

class ScriptedProgram {
public:
    ScriptedProgram()
    {
        runtime::ui::setHaltHandler([this](int code) {
            halted = true;
            exitCode = code;
        });
    }
    ~ScriptedProgram() { runtime::ui::setHaltHandler({}); }
    ScriptedProgram(const ScriptedProgram&) = delete;
    ScriptedProgram& operator=(const ScriptedProgram&) = delete;

    // The next boxes are answered with these buttons, in order.
    void answer(std::initializer_list<int> buttons)
    {
        for (int button : buttons)
            responder.script(button);
    }
    const std::vector<runtime::ui::DialogRequest>& shown() const { return responder.asked(); }
    // "caption: text" of every box, for exact comparisons.
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> result;
        for (const auto& box : shown())
            result.push_back(box.caption + ": " + box.text);
        return result;
    }

    testsupport::ScriptedResponder responder;
    bool halted = false;
    int exitCode = -1;
};

} // namespace coretest
