#pragma once
// The text of a PDF file as Debian's pdftotext reads it back (poppler-utils),
// pages separated by form feeds; empty when the file cannot be read.

#include <string>

namespace testsupport {

std::string pdfText(const std::string& path);
// The number of pages pdftotext finds (form feeds end pages).
int pdfPageCount(const std::string& text);

} // namespace testsupport
