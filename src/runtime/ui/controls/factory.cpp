/*
 * Builds the control for a declaration by switching on its kind to the constructors declared in
 * kinds.h; each constructor gets the same declaration, host and parent widget.
 * installStandardControls hands this function to setControlFactory, so controls are then created
 * through it.
 */
#include "runtime/ui/controls/factory.h"

#include "runtime/ui/controls/kinds.h"

namespace runtime::ui {

std::unique_ptr<Control> createStandardControl(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    using namespace controls;
    switch (decl.kind) {
    case ControlKind::Prompt: return makePrompt(decl, host, parent);
    case ControlKind::String: return makeString(decl, host, parent);
    case ControlKind::Entry: return makeEntry(decl, host, parent);
    case ControlKind::Text: return makeText(decl, host, parent);
    case ControlKind::Button: return makeButton(decl, host, parent);
    case ControlKind::Check: return makeCheck(decl, host, parent);
    case ControlKind::Option: return makeOption(decl, host, parent);
    case ControlKind::Radio: return makeRadio(decl, host, parent);
    case ControlKind::Combo: return makeCombo(decl, host, parent);
    case ControlKind::DropList: return makeDropList(decl, host, parent);
    case ControlKind::List: return makeList(decl, host, parent);
    case ControlKind::Sheet: return makeSheet(decl, host, parent);
    case ControlKind::Tab: return makeTab(decl, host, parent);
    case ControlKind::Spin: return makeSpin(decl, host, parent);
    case ControlKind::Progress: return makeProgress(decl, host, parent);
    case ControlKind::Image: return makeImage(decl, host, parent);
    case ControlKind::PageImage: return makePageImage(decl, host, parent);
    case ControlKind::Region: return makeRegion(decl, host, parent);
    case ControlKind::Box: return makeBox(decl, host, parent);
    case ControlKind::Line: return makeLine(decl, host, parent);
    case ControlKind::Group: return makeGroup(decl, host, parent);
    case ControlKind::Menu: return makeMenu(decl, host, parent);
    // Menu items and toolbar items share one constructor.
    case ControlKind::MenuItem:
    case ControlKind::ToolbarItem:
        return makeMenuItem(decl, host, parent);
    }
    // Reached only for a kind value that no case names; the caller then gets a null control.
    return nullptr;
}

void installStandardControls()
{
    // The registered factory is a plain function, so no object has to be kept alive for it.
    setControlFactory(&createStandardControl);
}

} // namespace runtime::ui
