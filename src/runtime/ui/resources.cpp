#include "runtime/ui/resources.h"

namespace runtime::ui {

namespace {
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

} // namespace runtime::ui
