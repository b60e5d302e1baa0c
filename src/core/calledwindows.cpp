/*
 * Keeps one slot per called window in process-wide data. Register replaces a slot's procedure,
 * Registered reports whether one is set, and Call runs a copy of it. Call returns false when the
 * slot is empty, so the caller can skip the action.
 */
#include "core/calledwindows.h"

#include <utility>

#include "runtime/base/threaddata.h"

namespace core {
namespace {

struct CalledWindows {
    PrintChoiceProcedure printChoice;
    AddressExportProcedure addressExport;
    AddressFormProcedure addressForm;
};

CalledWindows& called()
{
    // One CalledWindows per process, reached through the process data's slot for that type.
    return runtime::ProcessData::instance().slot<CalledWindows>();
}

// Calls a copy: the procedure may run long, and a test may register another
// meanwhile.
template <class Procedure, class... Args>
bool callRegistered(const Procedure& registered, Args... args)
{
    // Calling an empty std::function throws bad_function_call, so an empty slot is reported as
    // false instead.
    if (!registered)
        return false;
    Procedure procedure = registered;
    procedure(args...);
    return true;
}

} // namespace

void RegisterPrintChoice(PrintChoiceProcedure procedure) { called().printChoice = std::move(procedure); }
bool PrintChoiceRegistered() { return bool(called().printChoice); }
bool CallPrintChoice(std::int32_t addressNumber, int sortOrder)
{
    return callRegistered(called().printChoice, addressNumber, sortOrder);
}

void RegisterAddressExport(AddressExportProcedure procedure) { called().addressExport = std::move(procedure); }
bool AddressExportRegistered() { return bool(called().addressExport); }
bool CallAddressExport() { return callRegistered(called().addressExport); }

void RegisterAddressForm(AddressFormProcedure procedure) { called().addressForm = std::move(procedure); }
bool AddressFormRegistered() { return bool(called().addressForm); }
bool CallAddressForm() { return callRegistered(called().addressForm); }

} // namespace core
