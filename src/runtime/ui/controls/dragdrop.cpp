/*
 * Checks whether a source's drag id is among a target's drop ids. On a match with a target that is
 * enabled, shown and not the source itself, it records the id in one process-wide state and queues
 * Drag to the source, then Drop to the target. setDropText, dropText and dropId read and write
 * that state while those events are handled.
 */
#include "runtime/ui/controls/dragdrop.h"

#include "runtime/ui/events.h"

namespace runtime::ui {

namespace {
// One mouse, so one drop at a time for the whole process.
struct DropState {
    std::string id;
    std::string text;
};
DropState& state()
{
    static DropState current;
    return current;
}
} // namespace

std::string matchingDropId(const ControlDecl& source, const ControlDecl& target)
{
    if (source.dragId.empty())
        return {};
    for (const auto& id : target.dropIds)
        if (id == source.dragId)
            return id;
    return {};
}

bool deliverDrop(Control& source, Control& target)
{
    if (&source == &target)
        return false;
    const std::string id = matchingDropId(source.decl(), target.decl());
    if (id.empty() || !target.isEnabled() || target.isHidden())
        return false;
    state().id = id;
    // Emptied so that text from an earlier drop never reaches this drop's target.
    state().text.clear();
    EventDetails details;
    details.text = id;
    source.host().queueEvent(EVENT::Drag, source.number(), details);
    target.host().queueEvent(EVENT::Drop, target.number(), details);
    return true;
}

void setDropText(std::string text)
{
    state().text = std::move(text);
}

std::string dropText()
{
    return state().text;
}

std::string dropId()
{
    return state().id;
}

} // namespace runtime::ui
