// Operations on a window's controls by number or range: CREATE and DESTROY
// at run time, DISPLAY, ENABLE, DISABLE (with what a control contains),
// HIDE, UNHIDE, CHOICE and ChangeControl.

#include "runtime/ui/window.h"

#include <QWidget>

#include <algorithm>

#include "runtime/ui/scheduler.h"
#include "runtime/ui/window_internal.h"

namespace runtime::ui {

int Window::create(ControlDecl decl)
{
    if (!open_ || !content_ || isMenuOrToolbar(decl.kind) || decl.has(InToolbar))
        return 0;
    if (decl.number == 0) {
        int highest = 0;
        for (const auto& c : controls_)
            highest = std::max(highest, c->number());
        decl.number = highest + 1;
    } else if (control(decl.number)) {
        return 0;
    }
    const int number = decl.number;
    const std::size_t before = controls_.size();
    addControl(decl, content_);
    if (controls_.size() == before)
        return 0;
    Control& made = *controls_.back();
    if (QWidget* w = made.widget(); w && !decl.has(Hidden))
        w->show();
    made.display();
    return number;
}

void Window::destroy(int first, int last)
{
    std::vector<int> numbers;
    forControls(first, last, [&](Control& c) { numbers.push_back(c.number()); });
    if (numbers.empty())
        return;
    if (std::find(numbers.begin(), numbers.end(), focused_) != numbers.end())
        focused_ = 0;
    // Controls standing in a destroyed one (the radios of an option box) go with it.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        for (int inner : containedIn(numbers[i]))
            if (std::find(numbers.begin(), numbers.end(), inner) == numbers.end())
                numbers.push_back(inner);
    // The controls leave the window before any of them goes: a widget that
    // goes with the focus moves it, and whatever that reports walks the
    // window's controls, which must then be whole. Innermost first, so no
    // control outlives the widget it stands in.
    std::vector<std::unique_ptr<Control>> leaving;
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        auto found = std::find_if(controls_.begin(), controls_.end(),
                                  [n = *it](const std::unique_ptr<Control>& c) { return c->number() == n; });
        if (found == controls_.end())
            continue;
        leaving.push_back(std::move(*found));
        controls_.erase(found);
    }
    const std::size_t queuedBefore = thread_ ? thread_->events_.size() : 0;
    moveFocusFrom(leaving);
    for (auto& c : leaving)
        c.reset();
    // What the controls reported on their way out is dropped: their numbers
    // may soon name new controls.
    if (thread_ && thread_->events_.size() > queuedBefore) {
        auto& queue = thread_->events_;
        queue.erase(std::remove_if(queue.begin() + std::ptrdiff_t(queuedBefore), queue.end(),
                                   [&](const QueuedEvent& e) {
                                       return e.window == this
                                              && std::find(numbers.begin(), numbers.end(), e.control) != numbers.end();
                                   }),
                    queue.end());
    }
}

void Window::forControls(int first, int last, const std::function<void(Control&)>& action)
{
    for (const auto& c : controls_) {
        const int n = c->number();
        const bool inRange = first == 0 || (last == 0 ? n == first : (n >= std::min(first, last) && n <= std::max(first, last)));
        if (inRange)
            action(*c);
    }
}

std::vector<int> Window::containedIn(int number) const
{
    // Controls whose parent chain leads to `number` (a sheet's tabs and their contents).
    std::vector<int> result;
    std::vector<int> parents{number};
    for (std::size_t i = 0; i < parents.size(); ++i)
        for (const auto& c : controls_)
            if (c->decl().parent == parents[i] && c->number() != number &&
                std::find(parents.begin(), parents.end(), c->number()) == parents.end()) {
                parents.push_back(c->number());
                result.push_back(c->number());
            }
    return result;
}

void Window::display(int first, int last)
{
    forControls(first, last, [](Control& c) { c.display(); });
}

void Window::enable(int first, int last)
{
    forControls(first, last, [this](Control& c) {
        c.setEnabled(true);
        for (int inner : containedIn(c.number()))
            if (Control* ic = control(inner); ic && !ic->decl().has(Disabled))
                ic->setEnabled(true);
    });
}

void Window::disable(int first, int last)
{
    forControls(first, last, [this](Control& c) {
        keepFocusOffOthers(c);
        c.setEnabled(false);
        for (int inner : containedIn(c.number()))
            if (Control* ic = control(inner)) {
                keepFocusOffOthers(*ic);
                ic->setEnabled(false);
            }
    });
}

void Window::hide(int first, int last)
{
    forControls(first, last, [](Control& c) { c.setHidden(true); });
}

void Window::unhide(int first, int last)
{
    forControls(first, last, [](Control& c) { c.setHidden(false); });
}

bool Window::inputPending() const
{
    return std::any_of(controls_.begin(), controls_.end(),
                       [](const auto& c) { return c->isEnabled() && !c->isHidden() && c->inputPending(); });
}

int Window::choice(int number)
{
    if (number == 0)
        number = field_;
    Control* c = control(number);
    return c ? c->choice() : 0;
}

void Window::changeControl(int number, const runtime::Value& value)
{
    if (Control* c = control(number)) {
        c->decl().use.set(value);
        c->display();
    }
}

} // namespace runtime::ui
