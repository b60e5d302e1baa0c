#pragma once
// The print choice: which addresses to print (the current one, all, or the
// marked ones) and in which layout. Only the A4 address list over all or
// the marked addresses produces output; "Drucken" is enabled only for such a
// choice. The dialog stays open after a print run.

#include <cstdint>
#include <optional>

namespace output {

enum PrintRangeChoice : std::uint8_t { CurrentAddress = 1, AllAddresses = 2, MarkedAddresses = 3 };
enum PrintLayoutChoice : std::uint8_t { AddressBookA5 = 1, AddressListA4 = 2, Labels = 3, Envelopes = 4 };

// Which radios of the two option boxes can be chosen.
struct PrintChoiceRadios {
    bool markedAddresses = true; // "Nur markierte Datensätze"
    bool addressList = true;     // "Adressliste  A4"
};
// After the range was chosen, with `marks` addresses marked.
PrintChoiceRadios PrintChoiceEnabled(std::uint8_t range, int marks);

// The report run a choice asks for: its marked-only flag; nullopt when the
// choice produces no output.
std::optional<std::uint8_t> PrintChoiceReport(std::uint8_t range, std::uint8_t layout);

// AdressPrintWhat: the selected address number and the address list's sort
// tab (1 to 18); reads the calling thread's marks. GlobalResponse is 2.
void AdressPrintWhat(std::int32_t addressNumber, std::int32_t sortOrder);

// Controls of the print choice window.
namespace PrintChoiceControl {
inline constexpr int Range = 1;
inline constexpr int Current = 2;
inline constexpr int All = 3;
inline constexpr int Marked = 4;
inline constexpr int Layout = 5;
inline constexpr int Book = 6;
inline constexpr int List = 7;
inline constexpr int Labels = 8;
inline constexpr int Envelopes = 9;
inline constexpr int Print = 10;
inline constexpr int Cancel = 11;
} // namespace PrintChoiceControl

} // namespace output
