/*
 * Keeps, per runtime thread, a stack of tables that map upper-cased names to variable references.
 * BIND writes into the top table, PushBindScope and PopBindScope add and drop tables, and lookups
 * search from the top down.
 */
#include "runtime/storage/bind.h"

#include <unordered_map>
#include <vector>

#include "runtime/base/threaddata.h"
#include "runtime/storage/record.h"
#include "runtime/text/characters.h"

namespace runtime::storage {
namespace {

struct BindScopes {
    // Starts with the one outermost table.
    std::vector<std::unordered_map<std::string, runtime::VariableRef>> scopes{1};
};

BindScopes& state()
{
    return ThreadData::current().slot<BindScopes>();
}

std::string folded(std::string_view name)
{
    return runtime::text::upper(name);
}

// Memos are bound after fields, so insert_or_assign lets a memo replace a field of the same name
// in this scope.
void bindField(std::unordered_map<std::string, runtime::VariableRef>& scope, const std::string& prefix, FieldBase& field)
{
    const std::string name = prefix.empty() ? field.name() : prefix + ":" + field.name();
    scope.insert_or_assign(folded(name), runtime::VariableRef(field));
}

} // namespace

void BIND(std::string name, runtime::VariableRef variable)
{
    state().scopes.back().insert_or_assign(folded(name), std::move(variable));
}

void BIND(Record& record)
{
    auto& scope = state().scopes.back();
    for (FieldBase* field : record.fields())
        bindField(scope, record.prefix(), *field);
    for (FieldBase* memo : record.memos())
        bindField(scope, record.prefix(), *memo);
}

void PushBindScope()
{
    state().scopes.emplace_back();
}

void PopBindScope()
{
    auto& scopes = state().scopes;
    // The size check keeps the outermost table.
    if (scopes.size() > 1)
        scopes.pop_back();
}

std::optional<runtime::VariableRef> boundVariable(std::string_view name)
{
    const auto& scopes = state().scopes;
    const std::string key = folded(name);
    // Reverse order searches the innermost scope first.
    for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope) {
        auto it = scope->find(key);
        if (it != scope->end())
            return it->second;
    }
    return std::nullopt;
}

std::optional<runtime::Value> boundValue(std::string_view name)
{
    std::optional<runtime::VariableRef> variable = boundVariable(name);
    if (!variable)
        return std::nullopt;
    // The value is read at lookup time, not when the name was bound.
    return variable->get();
}

} // namespace runtime::storage
