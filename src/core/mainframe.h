#pragma once
// The application frame `Main`: the multiple-document window with the menu
// bar, the toolbar and the status bar, which starts every top-level window
// of the program on a runtime thread of its own.
//
// The frame knows the windows it starts by their procedure names only; the
// parts of the program that build them register them before the frame opens
// (RegisterFrameWindow). A menu item or toolbar button whose window nobody
// registered is shown disabled.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/window.h"

namespace core {

inline constexpr std::string_view FrameTitle = "  Korvindal 2000  V4.0";
// The maker's home page, opened by the toolbar's globe button.
inline constexpr std::string_view HomePageAddress = "https://korvindal.example/";
// The setup program of the further product the download page offers.
inline constexpr std::string_view DownloadAddress = "https://korvindal.example/download/vm36set.exe";

// Menu and toolbar numbers of the frame.
namespace FrameControl {
inline constexpr int FileMenu = -1;
inline constexpr int PrinterSetup = -2;
inline constexpr int Quit = -3;
inline constexpr int TablesMenu = -4;
inline constexpr int MasterTable = -5;
inline constexpr int StandardTable = -6;
inline constexpr int StaffTable = -7;
inline constexpr int Categories = -8;
inline constexpr int Salutations = -9;
inline constexpr int Titles = -10;
inline constexpr int UserFields = -11;
inline constexpr int WindowMenu = -12;
inline constexpr int Tile = -13;
inline constexpr int Cascade = -14;
inline constexpr int ArrangeIcons = -15;
inline constexpr int HelpMenu = -16;
inline constexpr int HelpContents = -17;
inline constexpr int HelpSearch = -18;
inline constexpr int HelpOnHelp = -19;
inline constexpr int About = -20;
inline constexpr int QuitButton = -21;
inline constexpr int DownloadButton = -22;
inline constexpr int MasterButton = -23;
inline constexpr int HomePageButton = -24;
inline constexpr int UserFieldsButton = -25;
inline constexpr int CategoriesButton = -26;
inline constexpr int SalutationsButton = -27;
inline constexpr int InformationButton = -28;
inline constexpr int OwnerButton = -29;
inline constexpr int AddressesButton = -30;
inline constexpr int StaffButton = -31;
inline constexpr int TitlesButton = -32;
} // namespace FrameControl

// The frame's status bar zones it writes.
inline constexpr int DayAndDateZone = 3;
inline constexpr int TimeZone = 4;

// The frame ticks at least once a second: an interval (hundredths of a
// second) below 1 or above 100 becomes 100.
int FrameTimerInterval(int declared);

// English day name of a day number (0 Sunday), without its padding.
std::string DayName(std::int32_t dayNumber);
// Zone 3: "Friday, " followed by the date in picture @D6.
std::string DayAndDateText(std::int32_t dayNumber);
// Zone 4: the time of day in picture @T4.
std::string TimeText(std::int32_t time);

// The windows the frame starts, by procedure name ("BrowseAnrede"). An empty
// procedure removes the name again. Once per process.
void RegisterFrameWindow(std::string_view procedureName, std::function<void()> procedure);
bool FrameWindowRegistered(std::string_view procedureName);

// A menu item or toolbar button that STARTs a window, with its stack size.
struct FrameStartItem {
    int control;
    std::string_view procedure;
    std::size_t stackSize;
};
// Every such item of the menu bar and the toolbar.
const std::vector<FrameStartItem>& FrameStartItems();

// The frame's window, with the items of unregistered windows disabled.
runtime::ui::WindowDecl MainWindowDecl();

// The frame procedure; returns when the frame has closed.
void Main();

// The help window of the help menu, in German.
enum class HelpTopic { Contents, HelpOnHelp };
void HelpWindow(HelpTopic topic);
std::string_view HelpText(HelpTopic topic);

} // namespace core
