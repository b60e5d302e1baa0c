#pragma once
// The faces windows and reports declare are Windows faces. Shown here, each
// takes an installed family with the same metrics, so a text takes the width
// its control or box was laid out for, on screen and on paper alike.

#include <string>
#include <string_view>

namespace runtime::text {

// The installed family that stands in for a declared face (letter case does
// not matter); a face without a stand-in passes unchanged.
std::string installedFontFamily(std::string_view declaredFace);

} // namespace runtime::text
