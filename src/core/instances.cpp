/*
 * Keeps one counter per window kind in process-wide data and a guard that raises it on
 * construction and lowers it on destruction, admitting only a start that found it at 0.
 */
#include "core/instances.h"

#include <map>

#include "runtime/base/threaddata.h"

namespace core {

namespace {

struct InstanceCounters {
    std::map<std::string, std::int32_t, std::less<>> byKind;
};

} // namespace

std::int32_t& InstanceCounter(std::string_view kind)
{
    auto& counters = runtime::ProcessData::instance().slot<InstanceCounters>().byKind;
    auto found = counters.find(kind);
    // A kind not seen yet starts at 0, so its first start is admitted.
    if (found == counters.end())
        found = counters.emplace(std::string(kind), 0).first;
    return found->second;
}

SingleInstance::SingleInstance(std::string_view kind) : kind_(kind)
{
    std::int32_t& counter = InstanceCounter(kind_);
    // With one window open the counter is 1: not admitted, raised to 2, and this guard's
    // destructor brings it back to 1.
    admitted_ = counter < 1;
    ++counter;
}

SingleInstance::~SingleInstance()
{
    --InstanceCounter(kind_);
}

} // namespace core
