/*
 * Keeps a registry that every WindowResource joins when it is constructed, and collects
 * declarations of one kind by running each resource's declare on a new runtime thread while the
 * calling thread waits in the scheduler until that thread marks the result done.
 */
#include "runtime/ui/resources.h"

#include <exception>
#include <memory>

#include "runtime/ui/scheduler.h"

namespace runtime::ui {

namespace {
// A function-local static, so the vector exists before the first static resource constructor
// pushes into it, whatever order the static objects are initialised in.
std::vector<const WindowResource*>& registry()
{
    static std::vector<const WindowResource*> resources;
    return resources;
}
} // namespace

WindowResource::WindowResource(std::string name, std::function<DeclaredWindow()> declare)
    : name_(std::move(name)), declare_(std::move(declare))
{
    registry().push_back(this);
}

WindowResource::WindowResource(std::string name, WindowDecl (*declare)())
    : WindowResource(std::move(name), [declare] { return DeclaredWindow{declare()}; })
{
}

const std::vector<const WindowResource*>& windowResources()
{
    return registry();
}

std::vector<WindowDecl> declaredWindows(WindowKind kind)
{
    Scheduler& scheduler = Scheduler::instance();
    if (!scheduler.current())
        return {};
    struct Result {
        std::vector<WindowDecl> declarations;
        bool done = false;
    };
    // Shared so that both the new thread's procedure and this caller hold the result.
    auto result = std::make_shared<Result>();
    const int started = scheduler.start([result, kind] {
        for (const WindowResource* resource : registry()) {
            try {
                DeclaredWindow declared = resource->declare();
                if (declared.decl.kind != kind)
                    continue;
                // The controls refer to the declaration's own data, which goes now.
                declared.decl.controls.clear();
                result->declarations.push_back(std::move(declared.decl));
            } catch (const std::exception&) {
                // A window that cannot be declared here is left out.
            }
        }
        result->done = true;
    });
    // Zero means no thread was started because MaxThreads threads are running.
    if (started == 0)
        return {};
    scheduler.waitUntil([result] { return result->done; });
    return std::move(result->declarations);
}

} // namespace runtime::ui
