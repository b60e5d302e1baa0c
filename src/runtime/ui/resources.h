#pragma once
// Window resources: each window of the program registers, beside its
// declaration, how its procedure declares it - with the tabs, columns and
// variables the procedure adds - so that tools and tests can walk every
// window the program has without a list of their own.
//
//   namespace {
//   const ui::WindowResource resource("BrowseAnrede", BrowseAnredeWindow);
//   }
//
// Registration happens when the program starts (the resource objects are
// static); the order of the registry is not fixed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/window.h"

namespace runtime::ui {

// A window as declared, with whatever its variables and lists refer to, and
// the titles its procedure gives it once it is open (a form's per request).
struct DeclaredWindow {
    WindowDecl decl;
    std::shared_ptr<void> data;
    std::vector<std::string> titles;
    // The procedure titles the window as it opens: the declared title is never seen.
    bool retitled = false;
};

class WindowResource {
public:
    // Registers the resource for the life of the program.
    WindowResource(std::string name, std::function<DeclaredWindow()> declare);
    // A declaration that binds nothing of its own.
    WindowResource(std::string name, WindowDecl (*declare)());
    WindowResource(const WindowResource&) = delete;
    WindowResource& operator=(const WindowResource&) = delete;

    // The window procedure's name, or the window's where several share one.
    const std::string& name() const { return name_; }
    // Declares the window afresh. Runs on a runtime thread: declarations may
    // bind the thread's record buffers.
    DeclaredWindow declare() const { return declare_(); }

private:
    std::string name_;
    std::function<DeclaredWindow()> declare_;
};

// Every registered window resource.
const std::vector<const WindowResource*>& windowResources();

// The declarations of every registered window of `kind`, without their
// controls: declared on a runtime thread of their own (their record buffers
// and bound names are not the caller's), while the calling runtime thread
// waits. Empty when called from outside a runtime thread.
std::vector<WindowDecl> declaredWindows(WindowKind kind);

} // namespace runtime::ui
