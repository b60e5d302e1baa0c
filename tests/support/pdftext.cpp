#include "pdftext.h"

#include <charconv>
#include <cstdio>
#include <regex>

namespace testsupport {

namespace {

// What pdftotext writes with `options` for the file.
std::string runPdfToText(const std::string& options, const std::string& path)
{
    std::string quoted = "'";
    for (char c : path) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += "'";
    std::FILE* pipe = popen(("pdftotext " + options + " " + quoted + " - 2>/dev/null").c_str(), "r");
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

} // namespace

std::string pdfText(const std::string& path)
{
    return runPdfToText("-layout", path);
}

std::vector<PdfWord> pdfWords(const std::string& path)
{
    // One element per page, one per word inside it, with the box as attributes.
    const std::string html = runPdfToText("-bbox", path);
    static const std::regex element(
        R"re(<page\b|<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    int page = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), element); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (!m[1].matched) {
            ++page;
            continue;
        }
        // Numbers as pdftotext writes them, whatever the locale says.
        auto number = [](const std::ssub_match& text) {
            double value = 0;
            std::from_chars(&*text.first, &*text.first + text.length(), value);
            return value;
        };
        PdfWord word{page, number(m[1]), number(m[2]), number(m[3]), number(m[4]), m[5]};
        // The text is XML: "&amp;" stands for "&".
        for (std::size_t at; (at = word.text.find("&amp;")) != std::string::npos;)
            word.text.replace(at, 5, "&");
        words.push_back(std::move(word));
    }
    return words;
}

int pdfPageCount(const std::string& text)
{
    int pages = 0;
    for (char c : text)
        pages += c == '\f' ? 1 : 0;
    return pages;
}

} // namespace testsupport
