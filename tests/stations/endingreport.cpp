// A program that ends right after closing a report of many pages, for the
// test that the process removes the report's page folder before it ends.
//
//   korv_endingreport PAGES
//     Makes a report of that many pages in the system's temporary folder,
//     closes it while its removal waits, says "closed <folder>" and ends.

#include <cstdio>
#include <cstdlib>

#include "runtime/report/report.h"

int main(int argc, char** argv)
{
    const int pages = argc == 2 ? std::atoi(argv[1]) : 0;
    if (pages <= 0) {
        std::fprintf(stderr, "usage: %s PAGES\n", argv[0]);
        return 2;
    }
    namespace rp = runtime::report;
    rp::ReportDecl decl;
    decl.label = "ENDING";
    decl.detailArea = {1000, 1000, 6000, 1000};
    // One detail fills the area: a page each.
    decl.detail.at = {0, 0, 6000, 1000};
    rp::ReportItem text;
    text.at = {0, 0, 6000, 200};
    text.text = "Seite";
    decl.detail.items.push_back(text);
    rp::PageQueue queue;
    rp::Report report(decl);
    if (!report.open(queue))
        return 1;
    for (int page = 0; page < pages; ++page)
        if (!report.printDetail())
            return 1;
    if (!report.endPage() || queue.RECORDS() != pages)
        return 1;
    const std::string folder = report.folder();
    {
        // Handed over, not removed yet: what is left goes as the process ends.
        rp::PageRemovalHold hold;
        report.close();
    }
    std::printf("closed %s\n", folder.c_str());
    std::fflush(stdout);
    return 0;
}
