#pragma once
// The address list report: every address, or only the marked ones, one
// block of three lines per address in four columns, sorted like the address
// list the user started from, shown in the preview or printed at once.
//
// It runs on the thread of the address window that called the print choice,
// reading that window's marks. The pages are built in slices of 1000
// addresses on the progress window's timer, so the window stays responsive
// and can be cancelled; pages exist only as long as the report runs.
//
// Sound behaviour where the old program went wrong:
//  - every sort tab prints in its own key order, so the report is always
//    sorted like the list (tab 2 and tabs 11 to 18 included);
//  - an order on an optional key still prints the addresses whose key is
//    blank (they come first): the report prints every address it is asked for;
//  - the progress counts records, and never runs backwards or past 100;
//  - a read error in the middle cancels the report: nothing partial is
//    printed or previewed as if it were complete;
//  - printing that fails says so.

#include <cstdint>

#include "core/marks.h"
#include "core/tables.h"
#include "runtime/report/report.h"

namespace output {

inline constexpr std::string_view ReportTitle = "Report der Adress-Tabelle";
inline constexpr std::string_view PreviewTitle = "Vorschau  Adress.Report";
inline constexpr int AddressBlocksPerPage = 11;

// The key of `adr` that the address list's sort tab (1 to 18) orders by; a
// tab outside that range orders by address number.
const runtime::storage::Key& ReportKey(core::Adressen& adr, int sortTab);

// The report's declaration ("P1$REPORT"), its fields reading `adr`.
runtime::report::ReportDecl AddressListReportDecl(core::Adressen& adr);

// AdressReport: the marks, whether only marked addresses print (1) or all
// (0), and the sort tab. GlobalResponse holds 1 when the report was
// completed (and printed when the user asked for it), else 2.
void AdressReport(core::MarkQueue& marks, std::uint8_t markedOnly, std::int32_t sortOrder);

} // namespace output
