#include "pdftext.h"

#include <cstdio>

namespace testsupport {

std::string pdfText(const std::string& path)
{
    std::string quoted = "'";
    for (char c : path) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += "'";
    std::FILE* pipe = popen(("pdftotext -layout " + quoted + " - 2>/dev/null").c_str(), "r");
    if (!pipe)
        return {};
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    pclose(pipe);
    return text;
}

int pdfPageCount(const std::string& text)
{
    int pages = 0;
    for (char c : text)
        pages += c == '\f' ? 1 : 0;
    return pages;
}

} // namespace testsupport
