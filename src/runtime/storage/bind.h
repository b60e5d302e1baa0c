#pragma once
// Names for view filters and expressions (BIND).
//
// A filter names program variables and record fields as text
// ("ADR:Kategorie = CurrCategory"); BIND makes such a name known and ties it
// to the variable itself, so the filter always sees the variable's current
// value.
//
// Invariants:
//  - The names of one runtime thread live in its ThreadData; another thread
//    sees none of them.
//  - Names are matched without regard to letter case (umlauts included).
//  - Scopes nest: a name bound in an inner scope hides the same name outside
//    it until PopBindScope. The outermost scope always exists; popping it does
//    nothing, so unbalanced pops cannot lose the names a window bound first.
//  - Binding a name again in the same scope replaces it there.

#include <optional>
#include <string>
#include <string_view>

#include "runtime/base/variable.h"

namespace runtime::storage {

class Record;

void BIND(std::string name, runtime::VariableRef variable);
// Every field and memo of the record under its prefix ("ADR:NAME"); without
// a prefix, under the bare field name.
void BIND(Record& record);

void PushBindScope();
void PopBindScope();

// The variable bound to the name in the innermost scope that has it.
std::optional<runtime::VariableRef> boundVariable(std::string_view name);
// Its value at this moment; nullopt when the name is not bound.
std::optional<runtime::Value> boundValue(std::string_view name);

} // namespace runtime::storage
