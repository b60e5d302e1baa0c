/*
 * Declares one constructor per control kind, grouped by the source file that defines it. Each
 * takes the kind's declaration, the host it reports to and the parent widget, and returns the new
 * control, owned through Built. Built is a unique_ptr to Control. createStandardControl picks
 * among these constructors by kind, and the caller owns what they return.
 */
#pragma once
// Constructors of the control kinds, one group per source file.

#include <memory>

#include "runtime/ui/control.h"

// A forward declaration is enough because every constructor takes the widget only by pointer.
class QWidget;

namespace runtime::ui::controls {

using Built = std::unique_ptr<Control>;

// textcontrols.cpp
Built makePrompt(const ControlDecl& decl, ControlHost& host, QWidget* parent);
Built makeString(const ControlDecl& decl, ControlHost& host, QWidget* parent);
Built makeEntry(const ControlDecl& decl, ControlHost& host, QWidget* parent);
Built makeText(const ControlDecl& decl, ControlHost& host, QWidget* parent);
// buttons.cpp
Built makeButton(const ControlDecl& decl, ControlHost& host, QWidget* parent);
Built makeCheck(const ControlDecl& decl, ControlHost& host, QWidget* parent);
Built makeOption(const ControlDecl& decl, ControlHost& host, QWidget* parent);
Built makeRadio(const ControlDecl& decl, ControlHost& host, QWidget* parent);
// choices.cpp
Built makeCombo(const ControlDecl& decl, ControlHost& host, QWidget* parent);
Built makeDropList(const ControlDecl& decl, ControlHost& host, QWidget* parent);
Built makeSpin(const ControlDecl& decl, ControlHost& host, QWidget* parent);
// listbox.cpp
Built makeList(const ControlDecl& decl, ControlHost& host, QWidget* parent);
// sheet.cpp
Built makeSheet(const ControlDecl& decl, ControlHost& host, QWidget* parent);
Built makeTab(const ControlDecl& decl, ControlHost& host, QWidget* parent);
// shapes.cpp
Built makeProgress(const ControlDecl& decl, ControlHost& host, QWidget* parent);
Built makeImage(const ControlDecl& decl, ControlHost& host, QWidget* parent);
// pageimage.cpp
Built makePageImage(const ControlDecl& decl, ControlHost& host, QWidget* parent);
Built makeRegion(const ControlDecl& decl, ControlHost& host, QWidget* parent);
Built makeBox(const ControlDecl& decl, ControlHost& host, QWidget* parent);
Built makeLine(const ControlDecl& decl, ControlHost& host, QWidget* parent);
Built makeGroup(const ControlDecl& decl, ControlHost& host, QWidget* parent);
// menus.cpp
Built makeMenu(const ControlDecl& decl, ControlHost& host, QWidget* parent);
Built makeMenuItem(const ControlDecl& decl, ControlHost& host, QWidget* parent); // and toolbar items

} // namespace runtime::ui::controls
