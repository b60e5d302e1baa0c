#pragma once
// The text of a PDF file as Debian's pdftotext reads it back (poppler-utils),
// pages separated by form feeds; empty when the file cannot be read.

#include <string>
#include <vector>

namespace testsupport {

std::string pdfText(const std::string& path);
// The number of pages pdftotext finds (form feeds end pages).
int pdfPageCount(const std::string& text);

// A word of a PDF and where pdftotext finds it on its page, in points.
struct PdfWord {
    int page = 0; // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
};
std::vector<PdfWord> pdfWords(const std::string& path);

} // namespace testsupport
