#pragma once
// Answers the program's message boxes from a script and catches its end.
//
// Every box is recorded (caption, text, buttons, default); each is answered
// with the next scripted button, or with its default when the script is used
// up. HALT ends in a ProgramHalted exception instead of ending the process, so
// a test sees the halt box and the end of the program.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/dialogs.h"

namespace coretest {

struct ShownBox {
    std::string caption;
    std::string text;
    runtime::ui::MessageIcon icon;
    int buttons;
    int defaultButton;
};

class ScriptedProgram {
public:
    ScriptedProgram()
    {
        runtime::ui::setDialogHook([this](const std::shared_ptr<runtime::ui::PendingDialog>& pending) {
            const auto& r = pending->request();
            shown.push_back({r.caption, r.text, r.icon, r.buttons, r.defaultButton});
            int answer = r.defaultButton;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            pending->answer(answer);
        });
        runtime::ui::setHaltHandler([this](int exitCode) {
            halted = true;
            this->exitCode = exitCode;
        });
    }
    ~ScriptedProgram()
    {
        runtime::ui::setDialogHook({});
        runtime::ui::setHaltHandler({});
    }
    ScriptedProgram(const ScriptedProgram&) = delete;
    ScriptedProgram& operator=(const ScriptedProgram&) = delete;

    // "caption: text" of every box, for exact comparisons.
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> result;
        for (const ShownBox& box : shown)
            result.push_back(box.caption + ": " + box.text);
        return result;
    }

    std::deque<int> answers;
    std::vector<ShownBox> shown;
    bool halted = false;
    int exitCode = -1;
};

} // namespace coretest
