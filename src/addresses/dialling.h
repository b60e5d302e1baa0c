#pragma once
// Dialling a number and opening a web address from the address windows.
//
// A dial button, after SyncAllLists has re-read the selected rows' records
// into the thread's buffers, hands its number and comment on:
//
//   addresses::Dial(t.ADR.TEL.get(), core::ProgramNameText);    // the address's own number
//   addresses::Dial(t.ADRPHO.NUMMER.get(), core::VersionText);  // a telephone row of the master-detail table
//
// The request carries four texts, each without blanks around it:
//   number       as passed (at most 59 characters);
//   caller       the owner's name, FAM:NAME of the first `Familie` record,
//                read on the calling thread just before (blank without one);
//   called party ADR:NAME of the calling thread's address buffer, its first
//                29 characters;
//   comment      as passed (the product name, or the version for the
//                master-detail table's telephone list).
// It goes to the dial command or the desktop's tel: handler
// (runtime/platform/telephony.h); a blank or malformed number goes nowhere.
//
// A web button hands its address to OpenWebAddress: http and https
// addresses (a bare host name counts as http) and mailto reach the desktop's
// handler; anything else (tel:, file:, a path, ...) never leaves the program.
//
// Neither shows a message: the result is for tests and for callers that want
// it. Both run on the calling runtime thread and return at once.

#include <string>
#include <string_view>

#include "runtime/platform/telephony.h"

namespace addresses {

// The owner's name as the first `Familie` record holds it, read into the
// calling thread's FAM buffer (the table is acquired and released around
// the read); blank when there is no owner record.
std::string OwnerName();

// The request a dial button hands on for `number` (see above).
runtime::platform::CallRequest DialRequest(std::string_view number, std::string_view comment);

// Builds the request and hands it on.
runtime::platform::CallResult Dial(std::string_view number, std::string_view comment);

enum class WebResult {
    Opened,  // the desktop's handler took it
    Refused, // not an http, https or mailto address: not handed on
    Failed,  // no handler on this desktop, or it did not take the address
};

// Hands a web or mail address (blanks around it ignored) to the desktop.
WebResult OpenWebAddress(std::string_view address);

} // namespace addresses
