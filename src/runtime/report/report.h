#pragma once
// Reports declared as data and rendered band by band into page images.
//
// A report is declared like a window: the paper, the detail area and three
// bands (page header, detail, page footer), each a table of items at
// thousandths of an inch. The program prints the detail band once per record:
//
//   Report report(addressListReport());
//   report.open(pages);                      // pages become page files
//   while (...) report.printDetail();        // the items read their variables now
//   report.endPage();                        // finish the last page
//   ... preview or printPages(pages) ...
//   report.close();                          // every page file left is deleted
//
// Pages: a page starts with its header band; details follow each other down
// the detail area; a detail that would run below the area's bottom goes on a
// new page; a page is finished with its footer band (which may show the page
// number) and becomes a page file and an entry of the page queue.
//
// Page files live in a folder of their own that only this report uses,
// under the system's temporary folder (never the shared table folder, so
// another workstation never sees them); close() hands the folder with
// whatever is left in it, printed or not, to a thread that removes it, so
// that closing the preview of a long report does not wait for thousands of
// files to go. They are gone before the process ends.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/variable.h"
#include "runtime/report/pagefile.h"
#include "runtime/storage/queue.h"

namespace runtime::report {

// The text a report shows where the number of pages is to go; the preview
// fills it in once the count is known ("Page 2 of 7", centred in its width).
inline constexpr std::string_view PageOfPagesPlaceholder = "Page xxxxx of xxxxx";

// The page queue: one entry per finished page, in page order.
struct PageQueueEntry : storage::Record {
    PageQueueEntry() : Record("PageQueue", "", "") {}
    // The page file's full name. Wider than the 80 characters a page name
    // once had, so a long temporary folder can never cut a name short.
    storage::StringField PRINTPREVIEWIMAGE{this, "PRINTPREVIEWIMAGE", 255};
    // 1 when the page holds PageOfPagesPlaceholder: only those pages need
    // their page count filled in.
    storage::ByteField PLACEHOLDER{this, "PLACEHOLDER"};
};
using PageQueue = storage::Queue<PageQueueEntry>;

// A place or size in thousandths of an inch.
struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// An empty face or a size 0 takes the band's font, and the band's the report's.
struct ReportFont {
    std::string face;
    int size = 0;
    bool bold = false;
    bool italic = false;
};

enum class ItemKind {
    Text,       // a constant text
    Field,      // a variable through a picture
    PageNumber, // `text` followed by the page number through a picture
    Line,       // from (x, y) to (x + width, y + height)
    Box,
};

struct ReportItem {
    ItemKind kind = ItemKind::Text;
    Area at;                  // inside the band
    std::string text;
    runtime::VariableRef use; // fields
    std::string picture;      // fields and page numbers; empty: the value's text
    Align align = Align::Left;
    ReportFont font;
    int pen = 10;             // lines and boxes
};

struct ReportBand {
    Area at; // header and footer: on the page; detail: x inside the detail area, height
    ReportFont font;
    std::vector<ReportItem> items;
};

struct ReportDecl {
    std::string label;
    ReportFont font;
    int paperWidth = 8268; // A4 portrait
    int paperHeight = 11693;
    Area detailArea;
    ReportBand header;
    ReportBand detail;
    ReportBand footer;
};

// Waits until the page folders of every closed report are removed (not
// while a PageRemovalHold stands).
void finishPageRemovals();

// While one exists, the page folders of closed reports wait to be removed
// (tests see that closing a report leaves the removing to another thread).
class PageRemovalHold {
public:
    PageRemovalHold();
    ~PageRemovalHold();
    PageRemovalHold(const PageRemovalHold&) = delete;
    PageRemovalHold& operator=(const PageRemovalHold&) = delete;
};

// The texts of one item as printed: a field's value through its picture,
// trailing blanks removed (and leading ones when it stands right-aligned).
std::string itemText(const ReportItem& item, int pageNumber);

class Report {
public:
    explicit Report(ReportDecl decl);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // OPEN with the page queue as the preview target. False (with a reason)
    // when the private folder cannot be made.
    bool open(PageQueue& pages);
    bool isOpen() const { return pages_ != nullptr; }

    // PRINT of the detail band with the variables' present values.
    bool printDetail();
    // ENDPAGE: finishes the page being built, if any.
    bool endPage();
    // CLOSE: the page files that are left and the folder go (on another thread).
    void close();

    // Pages finished so far (also those the preview has removed since).
    int pagesFinished() const { return pageNumber_; }
    const std::string& folder() const { return folder_; }
    // Why the last open, print or page end failed.
    const std::string& error() const { return error_; }

private:
    void startPage();
    void addBand(const ReportBand& band, int x, int y);
    bool finishPage();

    ReportDecl decl_;
    PageQueue* pages_ = nullptr;
    std::string folder_;
    std::string error_;
    bool pageStarted_ = false;
    int pageNumber_ = 0;
    int nextDetailY_ = 0;
    int detailsOnPage_ = 0;
    Page page_;
};

} // namespace runtime::report
