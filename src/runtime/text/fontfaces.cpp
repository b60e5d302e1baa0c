#include "runtime/text/fontfaces.h"

#include <cctype>
#include <utility>

namespace runtime::text {

std::string installedFontFamily(std::string_view declaredFace)
{
    std::string face;
    for (char c : declaredFace)
        face.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    // The Liberation families are drawn to the metrics of these faces; the
    // bitmap dialog face of old Windows is the sans serif one on screen.
    static const std::pair<const char*, const char*> map[] = {
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"},
        {"microsoft sans serif", "Liberation Sans"},
        {"system", "Liberation Sans"},
        {"times new roman", "Liberation Serif"},
        {"ms serif", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
        {"arial narrow", "Liberation Sans Narrow"},
    };
    for (auto [declared, installed] : map)
        if (face == declared)
            return installed;
    return std::string(declaredFace);
}

} // namespace runtime::text
