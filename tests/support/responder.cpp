/*
 * Stands in for the user on dialogs: the runtime's dialog hook hands each request to receive(),
 * which records it and then parks it while holding, answers it from the front of the script, or
 * answers as pressing Enter would.
 */
#include "responder.h"

namespace testsupport {

ScriptedResponder::ScriptedResponder()
{
    // The hook captures this, which is why the destructor clears it.
    runtime::ui::setDialogHook([this](const std::shared_ptr<runtime::ui::PendingDialog>& dialog) { receive(dialog); });
}

ScriptedResponder::~ScriptedResponder()
{
    runtime::ui::setDialogHook(nullptr);
}

void ScriptedResponder::script(int result, std::string fileName)
{
    script_.push_back({result, std::move(fileName)});
}

void ScriptedResponder::receive(const std::shared_ptr<runtime::ui::PendingDialog>& dialog)
{
    asked_.push_back(dialog->request());
    // Holding wins over the script: a held request uses up no scripted answer.
    if (holding_) {
        waiting_.push_back(dialog);
        return;
    }
    if (!script_.empty()) {
        Answer answer = std::move(script_.front());
        script_.pop_front();
        dialog->answer(answer.result, std::move(answer.fileName));
        return;
    }
    // Unscripted: what pressing Enter would do (the default button; no choice otherwise).
    const bool message = dialog->request().kind == runtime::ui::DialogRequest::Kind::Message;
    dialog->answer(message ? dialog->request().defaultButton : 0);
}

std::vector<std::shared_ptr<runtime::ui::PendingDialog>> ScriptedResponder::pending() const
{
    std::vector<std::shared_ptr<runtime::ui::PendingDialog>> result;
    for (const auto& dialog : waiting_)
        if (!dialog->answered())
            result.push_back(dialog);
    return result;
}

void ScriptedResponder::answerPending(int result, std::string fileName)
{
    for (const auto& dialog : waiting_)
        if (!dialog->answered()) {
            // Only the oldest unanswered one is answered; with none, nothing happens.
            dialog->answer(result, std::move(fileName));
            return;
        }
}

} // namespace testsupport
