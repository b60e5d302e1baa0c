/*
 * Turns a Page into its text file form and back, and writes and reads such files. encodePage
 * writes the header, every font, then every item. decodePage reads them back line by line through
 * LineReader and readNumbers, and rejects the whole page at the first line that does not parse or
 * holds a value out of range. A text item is followed by a raw line of exactly the byte count its
 * header gives, so the text itself may contain line ends. Fonts must come before the texts that
 * use them, since a text's font index is checked against the fonts read so far.
 */
#include "runtime/report/pagefile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "runtime/storage/errors.h"

namespace runtime::report {

namespace {

constexpr std::string_view Magic = "KPAGE 1 ";

void appendNumber(std::string& out, long long value)
{
    char buffer[24];
    // 24 bytes hold any long long in decimal with its sign, which takes at most 20 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendNumbers(std::string& out, std::initializer_list<long long> values)
{
    for (long long value : values) {
        out.push_back(' ');
        appendNumber(out, value);
    }
}

// Reads the numbers of one line; `rest` is what follows them (a face name).
class LineReader {
public:
    explicit LineReader(std::string_view bytes) : bytes_(bytes) {}

    bool atEnd() const { return pos_ >= bytes_.size(); }

    // The next line without its line end; false at the end.
    bool line(std::string_view& out)
    {
        if (atEnd())
            return false;
        const std::size_t end = bytes_.find('\n', pos_);
        // A last line without its line end is rejected, so a cut-off file never decodes.
        if (end == std::string_view::npos)
            return false; // every line of a page ends with its line end
        out = bytes_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }

    // The next n bytes, then a line end.
    bool raw(std::size_t n, std::string& out)
    {
        // The first test keeps pos_ + n from overflowing; after it, the byte right after the n
        // bytes must exist and be a line end. Example: bytes "ab\n" at pos_ 0 with n 2 pass and
        // leave pos_ at 3.
        if (n > bytes_.size() - pos_ || pos_ + n >= bytes_.size() || bytes_[pos_ + n] != '\n')
            return false;
        out.assign(bytes_.substr(pos_, n));
        pos_ += n + 1;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

bool readNumbers(std::string_view& text, long long* values, int count)
{
    for (int i = 0; i < count; ++i) {
        // Each number must follow exactly one blank: "  5" with two blanks fails, because
        // from_chars takes no leading space.
        if (text.empty() || text.front() != ' ')
            return false;
        text.remove_prefix(1);
        const auto result = std::from_chars(text.data(), text.data() + text.size(), values[i]);
        if (result.ec != std::errc())
            return false;
        text.remove_prefix(std::size_t(result.ptr - text.data()));
    }
    return true;
}

bool fits(long long value)
{
    // The bound of ±1,000,000 keeps each value within int, and also a line end's difference from
    // its start, which is at most 2,000,000.
    return value >= -1000000 && value <= 1000000;
}

} // namespace

int Page::fontIndex(const PageFont& font)
{
    // Fonts compare on all four fields, so the same face at another size or style gets its own
    // index; indices of existing fonts never change.
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == font)
            return int(i);
    fonts.push_back(font);
    return int(fonts.size()) - 1;
}

std::string encodePage(const Page& page)
{
    std::string out;
    out.reserve(64 + page.items.size() * 48);
    out += Magic;
    appendNumber(out, page.width);
    out.push_back(' ');
    appendNumber(out, page.height);
    out.push_back('\n');
    for (const PageFont& font : page.fonts) {
        out.push_back('F');
        // The style packs bold as 1 and italic as 2, so bold italic writes 3.
        appendNumbers(out, {font.size, (font.bold ? 1 : 0) | (font.italic ? 2 : 0)});
        out.push_back(' ');
        // A face is one line; a line end in it cannot be a font's name anyway.
        for (char c : font.face)
            out.push_back(c == '\n' ? ' ' : c);
        out.push_back('\n');
    }
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Text:
            out.push_back('T');
            // The last number is the text's byte count, which lets decodePage read the next line
            // raw.
            appendNumbers(out, {item.x, item.y, item.width, item.height, item.font, int(item.align),
                                (long long)item.text.size()});
            out.push_back('\n');
            out += item.text;
            out.push_back('\n');
            break;
        case PageItem::Kind::Line:
            out.push_back('L');
            // A line is written by its end point: x 100 with width 50 writes 150, and decodePage
            // subtracts the 100 again.
            appendNumbers(out, {item.x, item.y, item.x + item.width, item.y + item.height, item.pen});
            out.push_back('\n');
            break;
        case PageItem::Kind::Box:
            out.push_back('B');
            appendNumbers(out, {item.x, item.y, item.width, item.height, item.pen});
            out.push_back('\n');
            break;
        }
    }
    return out;
}

std::optional<Page> decodePage(std::string_view bytes)
{
    LineReader reader(bytes);
    std::string_view line;
    if (!reader.line(line) || line.substr(0, Magic.size()) != Magic)
        return std::nullopt;
    Page page;
    // Starting one byte early keeps the magic's final blank in front of the width, as the
    // separator that readNumbers needs.
    std::string_view header = line.substr(Magic.size() - 1);
    long long size[2];
    if (!readNumbers(header, size, 2) || !header.empty() || size[0] < 0 || size[1] < 0 || !fits(size[0])
        || !fits(size[1]))
        return std::nullopt;
    page.width = int(size[0]);
    page.height = int(size[1]);
    while (!reader.atEnd()) {
        if (!reader.line(line) || line.empty())
            return std::nullopt;
        const char kind = line.front();
        std::string_view rest = line.substr(1);
        if (kind == 'F') {
            long long values[2];
            // A font line needs a blank after its two numbers; the rest of the line, possibly
            // empty, is the face.
            if (!readNumbers(rest, values, 2) || rest.empty() || rest.front() != ' ' || !fits(values[0]))
                return std::nullopt;
            PageFont font;
            font.size = int(values[0]);
            font.bold = (values[1] & 1) != 0;
            font.italic = (values[1] & 2) != 0;
            font.face = std::string(rest.substr(1));
            page.fonts.push_back(std::move(font));
            continue;
        }
        PageItem item;
        if (kind == 'T') {
            long long v[7];
            // The font index must name a font already read, the alignment must be 0 to 2, and the
            // byte count must not be negative.
            if (!readNumbers(rest, v, 7) || !rest.empty() || v[4] < 0 || v[4] >= (long long)page.fonts.size()
                || v[5] < 0 || v[5] > 2 || v[6] < 0)
                return std::nullopt;
            for (int i = 0; i < 4; ++i)
                if (!fits(v[i]))
                    return std::nullopt;
            item.kind = PageItem::Kind::Text;
            item.x = int(v[0]);
            item.y = int(v[1]);
            item.width = int(v[2]);
            item.height = int(v[3]);
            item.font = int(v[4]);
            item.align = Align(v[5]);
            if (!reader.raw(std::size_t(v[6]), item.text))
                return std::nullopt;
        } else if (kind == 'L' || kind == 'B') {
            long long v[5];
            if (!readNumbers(rest, v, 5) || !rest.empty())
                return std::nullopt;
            for (long long value : v)
                if (!fits(value))
                    return std::nullopt;
            item.kind = kind == 'L' ? PageItem::Kind::Line : PageItem::Kind::Box;
            item.x = int(v[0]);
            item.y = int(v[1]);
            item.width = int(kind == 'L' ? v[2] - v[0] : v[2]);
            item.height = int(kind == 'L' ? v[3] - v[1] : v[3]);
            item.pen = int(v[4]);
        } else {
            return std::nullopt;
        }
        page.items.push_back(std::move(item));
    }
    return page;
}

bool writePageFile(const std::string& path, const Page& page, std::string* error)
{
    const std::string bytes = encodePage(page);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error)
            *error = runtime::storage::systemErrorText(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose may change errno, so the write's errno is kept for the case where fwrite fell short.
    const int saved = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        if (error)
            *error = runtime::storage::systemErrorText(written ? errno : saved);
        // The incomplete file is removed rather than left behind as a page.
        std::remove(path.c_str());
        return false;
    }
    return true;
}

std::optional<Page> readPageFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodePage(bytes);
}

std::optional<std::pair<int, int>> readPageSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string first;
    // getline drops the line end, so the header is checked just as decodePage checks it, without
    // reading the rest of the file.
    if (!in || !std::getline(in, first))
        return std::nullopt;
    std::string_view line = first;
    if (line.substr(0, Magic.size()) != Magic)
        return std::nullopt;
    line.remove_prefix(Magic.size() - 1);
    long long size[2];
    if (!readNumbers(line, size, 2) || !line.empty() || size[0] < 0 || size[1] < 0 || !fits(size[0]) || !fits(size[1]))
        return std::nullopt;
    return std::pair<int, int>(int(size[0]), int(size[1]));
}

} // namespace runtime::report
