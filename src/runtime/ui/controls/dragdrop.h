#pragma once
// Drag and drop between controls by drag and drop ids.
//
// A source (a list) carries a drag id, a target one or more drop ids; a drop
// reaches a target only from a source with the same id. When the user lets go
// over a matching target, the source gets EVENT:Drag and then the target gets
// EVENT:Drop. The source sets the drop text while it handles EVENT:Drag; the
// target reads it while it handles EVENT:Drop. Both events are queued in that
// order, so on one window's thread the text is always set before it is read.
//
// The drag itself is followed with the mouse grab of the source's press; no
// nested event loop runs.

#include <string>

#include "runtime/ui/control.h"

namespace runtime::ui {

// The id under which `source` can drop on `target`; empty when none matches.
std::string matchingDropId(const ControlDecl& source, const ControlDecl& target);

// Queues EVENT:Drag to the source and EVENT:Drop to the target when their ids
// match and the target is enabled; false otherwise (nothing is queued).
bool deliverDrop(Control& source, Control& target);

// SETDROPID: the text the source hands over, set while it handles EVENT:Drag.
void setDropText(std::string text);
// DROPID(): the text of the drop being delivered.
std::string dropText();
// The id of the drop being delivered.
std::string dropId();

} // namespace runtime::ui
