#pragma once
// The print preview: the finished pages of a report as a grid of thumbnails
// (1 to 10 across and down) or one page zoomed, with paging, a jump to a
// page, marks, deleting pages and a print dialog over all, the marked, the
// unmarked pages or a range. Its answer tells the report whether to print
// what is left in the page queue.
//
// Sound behaviour where the old program went wrong:
//  - the page-count placeholder is found wherever it stands in a page file,
//    also across the boundary of two reads;
//  - every division and index is guarded: a page of size 0, a window too
//    small for its cells, grid sizes outside 1 to 10, a page number outside
//    the queue, the last page deleted;
//  - "First" and "Last" show their page directly;
//  - a deleted page's file is deleted with it.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/report/report.h"

namespace output {

// The placeholder's replacement: "Page 2 of 7" centred in its 19 characters.
std::string PageOfPagesText(std::int32_t page, std::int32_t total);

// Fills in the first placeholder of one page file in place; the file keeps
// its size. False when the file cannot be opened or holds no placeholder.
bool FixPageNumber(const std::string& fileName, std::int32_t page, std::int32_t total);
// FixPageNumbers: every page of the queue that holds the placeholder.
void FixPageNumbers(runtime::report::PageQueue& pages);

// The thumbnail grid in the window's dialog units.
struct PreviewCell {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PreviewCell&) const = default;
};
std::vector<PreviewCell> PreviewGrid(int windowWidth, int windowHeight, int across, int down, double pageRatio);
// Pages across or down kept within 1 to 10.
int ClampGridSize(int value);
// Status zone 5 in the grid: "Page 3 of 7" or "Pages 1-4 of 7".
std::string PreviewPageText(int current, int cells, int total);

// PreviewReport: 1 print what is left in the page queue, 2 do not print; the
// same value is left in GlobalResponse.
std::int32_t PreviewReport(runtime::report::PageQueue& pages, std::uint8_t titleFlag, const std::string& title);
// The page the user jumps to; `current` when the user cancels.
std::int32_t JumpToPage(std::int32_t current, std::int32_t total);
// Lets the user change the pages across and down of the grid.
void ChangePreviewDisplay(std::int32_t& across, std::int32_t& down);

// Controls of the preview window.
namespace PreviewControl {
inline constexpr int Print = 1;
inline constexpr int Exit = 2;
inline constexpr int Zoom = 3;
inline constexpr int Jump = 4;
inline constexpr int Last = 5;
inline constexpr int Next = 6;
inline constexpr int Previous = 7;
inline constexpr int First = 8;
inline constexpr int AcrossPrompt = 9;
inline constexpr int Across = 10;
inline constexpr int Down = 11;
inline constexpr int Display = 12;
inline constexpr int Delete = 13;
inline constexpr int Mark = 14;
inline constexpr int DownPrompt = 99; // no control follows it: its hot key stays plain text
} // namespace PreviewControl

// Controls of the print range window.
namespace PrintRangeControl {
inline constexpr int To = 1;
inline constexpr int From = 2;
inline constexpr int Range = 3;
inline constexpr int All = 4;
inline constexpr int Marked = 5;
inline constexpr int Unmarked = 6;
inline constexpr int Ok = 7;
inline constexpr int Cancel = 8;
inline constexpr int Pages = 9;
inline constexpr int FromPrompt = 10;
inline constexpr int ToPrompt = 11;
} // namespace PrintRangeControl

// Print ranges of the print dialog.
enum PrintRange : std::int32_t { AllPages = 1, MarkedPages = 2, UnmarkedPages = 3, RangeOfPages = 4 };

} // namespace output
