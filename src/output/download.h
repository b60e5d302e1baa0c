#pragma once
// The download page: a greeting, the text of "info.txt" in the working
// folder shown line by line, and a button that hands the download address
// of a further product to the desktop. The frame starts it on a thread of
// its own; it opens none of the program's tables.
//
// The text is read once, when the page opens, in slices of at least 20000
// bytes on the progress window's timer, so a long text can be watched and
// cancelled. Each page has its own text reader: two pages loading at the
// same time never share (or close) each other's file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/window.h"

namespace output {

inline constexpr std::string_view DownloadTextFile = "info.txt";
// The product the page offers, with its year and version, and its button.
inline constexpr std::string_view OfferedProduct = "Tarvo Termine 2000  Version 3.6";
inline constexpr std::string_view OfferedProductButton = "Tarvo Termine download";
// A slice of the text ends with the line that reaches this many bytes.
inline constexpr std::int64_t DownloadSliceBytes = 20000;

// The lines of the text file, in file order (a line longer than 255
// characters fills several), and as the page's list shows them: broken at
// blanks to the list's width, so that every line is read whole.
struct TextPage {
    std::string TextFileName;
    std::vector<std::string> lines;
    std::vector<std::string> shown;
};

// Reads `page.TextFileName` into `page.lines` behind the progress window,
// shows them in the page's list and enables it; with no name, or the file
// missing, locked or empty, the list stays empty and disabled (and a stock
// message says why).
void LoadTextWithProgress(TextPage& page, runtime::ui::Window& pageWindow);

// Download: the page; on return GlobalResponse holds 2.
void Download();

namespace DownloadControl {
inline constexpr int Greeting = 1;
inline constexpr int Introduction = 2;
inline constexpr int Product = 3;
inline constexpr int Lines = 4;
inline constexpr int DownloadButton = 5;
inline constexpr int Exit = 6;
} // namespace DownloadControl

} // namespace output
