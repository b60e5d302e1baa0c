#pragma once
// A scripted responder for message boxes, popup menus and the file and
// printer dialogs: it answers them without showing anything and records what
// was asked. Answers are taken in order from the script; with holding on,
// requests stay pending until the test answers them, so a test can watch
// other runtime threads go on while one waits.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/dialogs.h"

namespace testsupport {

class ScriptedResponder {
public:
    ScriptedResponder();  // installs itself as the dialog hook
    ~ScriptedResponder(); // removes the hook
    ScriptedResponder(const ScriptedResponder&) = delete;
    ScriptedResponder& operator=(const ScriptedResponder&) = delete;

    // The next request is answered with `result` (a button, a popup item, 1/0
    // for a file or printer dialog) and, for file dialogs, `fileName`.
    void script(int result, std::string fileName = {});
    // While holding, requests wait for answerPending().
    void hold(bool holding) { holding_ = holding; }

    // Every request so far, oldest first.
    const std::vector<runtime::ui::DialogRequest>& asked() const { return asked_; }
    // Requests not yet answered, oldest first.
    std::vector<std::shared_ptr<runtime::ui::PendingDialog>> pending() const;
    // Answers the oldest pending request.
    void answerPending(int result, std::string fileName = {});

private:
    void receive(const std::shared_ptr<runtime::ui::PendingDialog>& dialog);

    struct Answer {
        int result;
        std::string fileName;
    };
    std::deque<Answer> script_;
    bool holding_ = false;
    std::vector<runtime::ui::DialogRequest> asked_;
    std::vector<std::shared_ptr<runtime::ui::PendingDialog>> waiting_;
};

} // namespace testsupport
