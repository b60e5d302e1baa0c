#pragma once
// Windows that the address windows call on their own thread but that other
// layers build: the print choice and the export live in the output layer,
// which stands on core and never on the address layer. Each registers itself
// at start-up (src/app/main.cpp); a caller's button stays disabled while
// nothing is registered. Once per process.

#include <cstdint>
#include <functional>

namespace core {

// The print choice: the selected address number and the sort tab (1..18) of
// the calling window; it reads the calling thread's marks.
using PrintChoiceProcedure = std::function<void(std::int32_t addressNumber, int sortOrder)>;
void RegisterPrintChoice(PrintChoiceProcedure procedure);
bool PrintChoiceRegistered();
// Calls the registered print choice; false when there is none.
bool CallPrintChoice(std::int32_t addressNumber, int sortOrder);

// The export of the calling thread's marked addresses; the caller holds the
// address table's lock while it runs.
using AddressExportProcedure = std::function<void()>;
void RegisterAddressExport(AddressExportProcedure procedure);
bool AddressExportRegistered();
bool CallAddressExport();

// The address form, called with the request in GlobalRequest.
using AddressFormProcedure = std::function<void()>;
void RegisterAddressForm(AddressFormProcedure procedure);
bool AddressFormRegistered();
bool CallAddressForm();

} // namespace core
