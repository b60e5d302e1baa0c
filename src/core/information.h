#pragma once
// The information window "Informationen": which program and version this is,
// who makes it and what else is on offer. Static texts only: it opens no
// table, keeps no placement and has no buttons; each start is a window of
// its own, closed with its close box.

#include <string_view>

namespace core {

// Constants of the program, blank-padded to 20 characters (STRING(20)).
inline constexpr std::string_view ProgramNameText = "Korvindal 2000      ";
inline constexpr std::string_view VersionText = "4.0                 ";
static_assert(ProgramNameText.size() == 20 && VersionText.size() == 20);

// Control numbers of the window.
namespace InformationControl {
inline constexpr int Sheet = 1;
inline constexpr int MakerTab = 2;
inline constexpr int VersionTab = 18;
inline constexpr int ProgramName = 19;
inline constexpr int Version = 22;
inline constexpr int ProfessionalTab = 29;
inline constexpr int IndividualTab = 42;
inline constexpr int SourceTab = 47;
inline constexpr int AddOnTab = 51;
} // namespace InformationControl

void InformationWindow();

} // namespace core
