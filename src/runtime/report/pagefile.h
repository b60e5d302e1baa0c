#pragma once
// Page images: one finished report page, as a small display list of texts,
// lines and boxes in thousandths of an inch, kept in a file of its own.
//
// The file is plain bytes, one item a line:
//
//   KPAGE 1 <width> <height>
//   F <size> <style> <face>                  font 0, 1, ... (style: 1 bold, 2 italic)
//   T <x> <y> <w> <h> <font> <align> <n>     a text clipped to its box; the next
//   <n bytes of UTF-8 text>                  line holds its n bytes as they are
//   L <x1> <y1> <x2> <y2> <pen>              a line
//   B <x> <y> <w> <h> <pen>                  a box
//
// Texts stay literal bytes, so a program may find a placeholder text in the
// file and overwrite it in place with another of the same length (the page
// count of "Page xxxxx of xxxxx") without understanding the rest. Nothing in
// the file depends on a screen or printer resolution: a page renders at any
// scale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime::report {

enum class Align { Left = 0, Center = 1, Right = 2 };

struct PageFont {
    std::string face;
    int size = 10; // points
    bool bold = false;
    bool italic = false;
    bool operator==(const PageFont&) const = default;
};

struct PageItem {
    enum class Kind { Text, Line, Box };
    Kind kind = Kind::Text;
    // Text and box: the box. Line: from (x, y) to (x + width, y + height).
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int font = 0;       // texts: index into the page's fonts
    Align align = Align::Left;
    int pen = 10;       // lines and boxes: thickness in thousandths of an inch
    std::string text;   // UTF-8
};

struct Page {
    int width = 0;  // thousandths of an inch
    int height = 0;
    std::vector<PageFont> fonts;
    std::vector<PageItem> items;

    // The index of `font` in the page's fonts, added when new.
    int fontIndex(const PageFont& font);
};

std::string encodePage(const Page& page);
// nullopt for bytes that are not a page image.
std::optional<Page> decodePage(std::string_view bytes);

// Writes the page into `path`: false with a reason when it cannot be written.
bool writePageFile(const std::string& path, const Page& page, std::string* error = nullptr);
std::optional<Page> readPageFile(const std::string& path);
// Only the page's size, read from the file's first line.
std::optional<std::pair<int, int>> readPageSize(const std::string& path);

} // namespace runtime::report
