// Pictures both ways. The input is three lines: a picture, a text typed into
// an entry with it, and a value to show (a number, or "s" and a text).
#include <charconv>
#include <cstdint>
#include <string>

#include "fuzzsupport.h"
#include "runtime/text/characters.h"
#include "runtime/text/pictures.h"

namespace {
using namespace runtime::text;
using fuzzsupport::expect;
using fuzzsupport::takeLine;
using runtime::Value;

Value valueOf(std::string_view text)
{
    if (!text.empty() && text.front() == 's')
        return Value(std::string(text.substr(1)));
    std::int64_t whole = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), whole);
    if (ec == std::errc() && end == text.data() + text.size())
        return Value(whole);
    double real = 0;
    std::from_chars(text.data(), text.data() + text.size(), real);
    return Value(real);
}

bool isOverflow(const std::string& shown, const Picture& picture)
{
    return shown == std::string(static_cast<std::size_t>(picture.width()), '#');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest = fuzzsupport::bytes(data, size);
    const std::string_view pictureText = takeLine(rest);
    const std::string_view typed = takeLine(rest);
    const Value value = valueOf(rest);

    // Unknown pictures too: FORMAT and the entry fall back to the plain text.
    format(value, pictureText);
    parse(typed, pictureText);

    const std::optional<Picture> picture = Picture::read(pictureText);
    if (!picture)
        return 0;
    const auto width = static_cast<std::size_t>(picture->width());
    expect(width > 0 && width <= 255, "a picture's width is 1 to 255");

    const std::string shown = picture->format(value);
    expect(characterCount(shown) == width, "what is shown fills the picture's width exactly");

    const bool numeric = picture->kind() == PictureKind::Number || picture->kind() == PictureKind::Pattern;
    if (numeric && !isOverflow(shown, *picture)) {
        // A figure on screen can be typed back: a non-negative one always, and
        // then it shows the same again.
        const std::optional<Value> again = picture->parse(shown);
        if (shown.find_first_of("-(") == std::string::npos)
            expect(again.has_value(), "a shown number reads back: \"" + shown + "\"");
        if (again)
            expect(picture->format(*again) == shown, "a shown number reads back as itself: \"" + shown + "\"");
    }

    if (const std::optional<Value> read = picture->parse(typed)) {
        const std::string reshown = picture->format(*read);
        expect(characterCount(reshown) == width, "an accepted entry shows in the picture's width");
        // Blank input reads as 0 even where a too narrow picture cannot show it.
        const bool blank = typed.find_first_not_of(' ') == std::string_view::npos;
        if (picture->kind() == PictureKind::Text)
            expect(characterCount(std::get<std::string>(*read)) <= width, "an accepted text fits its width");
        else if (!blank)
            expect(!isOverflow(reshown, *picture), "an accepted entry fits its picture when shown");
    }
    return 0;
}
