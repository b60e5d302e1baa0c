/*
 * Builds a report's pages from its declaration: open makes a private temporary folder, printDetail
 * stacks detail bands down the detail area and starts or finishes pages as they fill, and
 * finishPage writes each page file and adds its queue entry. A page is built in page_ between
 * startPage and finishPage, while pageStarted_, nextDetailY_ and detailsOnPage_ say where the next
 * detail goes. close hands the folder to FolderRemoval, a single detached thread that deletes
 * queued folders one at a time and that the process waits for when it ends. Each open first clears
 * old folders left by earlier runs.
 */
#include "runtime/report/report.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include <unistd.h>

#include "runtime/base/leftbehind.h"
#include "runtime/storage/errors.h"
#include "runtime/text/pictures.h"

namespace runtime::report {

namespace {

std::string trimmed(std::string text, bool leadingToo)
{
    // Trailing blanks go first; a text of blanks only gives npos, and erasing from 0 leaves it
    // empty.
    const auto end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    if (leadingToo)
        text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
    return text;
}

PageFont resolvedFont(const ReportFont& item, const ReportFont& band, const ReportFont& report)
{
    PageFont font;
    // Face and size each come from the first level that sets them: item, band, report, then 10
    // points for the size. Bold and italic come from the item, and from the band only when the
    // item sets neither face nor size: an item of size 12 in a bold band is not bold. The report's
    // style is never inherited.
    font.face = !item.face.empty() ? item.face : !band.face.empty() ? band.face : report.face;
    font.size = item.size > 0 ? item.size : band.size > 0 ? band.size : report.size > 0 ? report.size : 10;
    font.bold = item.bold || (item.face.empty() && item.size == 0 && band.bold);
    font.italic = item.italic || (item.face.empty() && item.size == 0 && band.italic);
    return font;
}

constexpr std::string_view FolderPrefix = "korvindal-report-";

// Folders of pages that a run which ended without closing its report left in
// `base` (the program killed, the session ended, a crash): one whose process
// is gone and that has not changed for an hour is nobody's any more.
void removeLeftFolders(const std::filesystem::path& base)
{
    namespace fs = std::filesystem;
    const auto now = fs::file_time_type::clock::now();
    runtime::forEachLeftBehind(base, FolderPrefix, [&](const fs::directory_entry& entry) {
        std::error_code statError;
        // Only real directories are removed, not links to them; an entry whose status cannot be
        // read is skipped.
        if (entry.symlink_status(statError).type() != fs::file_type::directory || statError)
            return;
        const auto changed = fs::last_write_time(entry.path(), statError);
        // A folder changed within the last hour is left alone, e.g. one changed 59 minutes ago
        // survives this open.
        if (statError || now - changed < std::chrono::hours(1))
            return;
        std::error_code removeError;
        fs::remove_all(entry.path(), removeError);
    });
}

// The page folders of closed reports, removed one after the other on a
// thread of their own: a report over a million addresses leaves some 90,000
// page files, seconds of deleting that no window waits for. Every folder is
// a report's own (mkdtemp), so a report opened meanwhile never meets one
// that is being removed. What is left to remove when the process ends is
// removed before it ends.
class FolderRemoval {
public:
    static FolderRemoval& instance()
    {
        // Never destroyed: its thread may still wait on it while the process ends.
        static FolderRemoval* removal = new FolderRemoval;
        return *removal;
    }

    void remove(std::string folder)
    {
        if (::getpid() != owner_) { // a forked process has no thread to hand it to
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            return;
        }
        // The folder is queued under the lock; the worker thread is started and detached on the
        // first call only, and every call wakes it.
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(folder));
        if (!started_) {
            started_ = true;
            std::thread([this] { work(); }).detach();
        }
        changed_.notify_all();
    }

    void finish()
    {
        if (::getpid() != owner_)
            return;
        std::unique_lock lock(mutex_);
        // Returns once the queue is empty and no folder is half removed; while any hold stands the
        // worker takes nothing, so this waits for the last hold to end. A forked process returns
        // at once, as it has no worker.
        changed_.wait(lock, [this] { return waiting_.empty() && !removing_; });
    }

    void hold(bool held)
    {
        std::lock_guard lock(mutex_);
        // Holds are counted, so each hold needs its own release; the worker resumes when the count
        // is back at 0.
        held_ += held ? 1 : -1;
        changed_.notify_all();
    }

private:
    void work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            // Runs for the life of the process, taking folders in the order they were queued.
            changed_.wait(lock, [this] { return !waiting_.empty() && held_ == 0; });
            const std::string folder = std::move(waiting_.front());
            waiting_.pop_front();
            removing_ = true;
            // The lock is let go during remove_all so remove, hold and finish never wait for a
            // slow deletion; removing_ stays true meanwhile so finish does not return while a
            // folder is partly gone.
            lock.unlock();
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            lock.lock();
            removing_ = false;
            changed_.notify_all();
        }
    }

    // Taken when the instance is made, to tell a forked process, whose getpid differs, from the
    // one that owns the worker.
    const pid_t owner_ = ::getpid();
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> waiting_;
    bool started_ = false;
    bool removing_ = false;
    int held_ = 0;
};

// The process ends only once the page folders of its reports are gone.
const struct FinishRemovalsAtExit {
    // A static object's destructor runs at normal exit, so the process waits here for queued
    // removals.
    ~FinishRemovalsAtExit() { FolderRemoval::instance().finish(); }
} finishRemovalsAtExit;

std::string pageFileName(const std::string& folder, int number)
{
    char name[32];
    // Six digits keep names in page order when sorted: page 7 becomes /page000007.kpg.
    std::snprintf(name, sizeof name, "/page%06d.kpg", number);
    return folder + name;
}

} // namespace

void finishPageRemovals()
{
    FolderRemoval::instance().finish();
}

PageRemovalHold::PageRemovalHold()
{
    FolderRemoval::instance().hold(true);
}

PageRemovalHold::~PageRemovalHold()
{
    FolderRemoval::instance().hold(false);
}

std::string itemText(const ReportItem& item, int pageNumber)
{
    switch (item.kind) {
    case ItemKind::Text:
        // A constant text is printed as declared, blanks and all; only fields are trimmed.
        return item.text;
    case ItemKind::Field: {
        const runtime::Value value = item.use.get();
        const std::string shown = item.picture.empty() ? runtime::valueToText(value)
                                                       : runtime::text::format(value, item.picture);
        return trimmed(shown, item.align == Align::Right);
    }
    case ItemKind::PageNumber: {
        const runtime::Value number = std::int64_t(pageNumber);
        // The number follows the item's text, e.g. text "Page " and page 3 without a picture give
        // "Page 3".
        return item.text + (item.picture.empty() ? runtime::valueToText(number)
                                                 : runtime::text::format(number, item.picture));
    }
    case ItemKind::Line:
    case ItemKind::Box:
        // Lines and boxes have no text and get an empty string.
        break;
    }
    return {};
}

Report::Report(ReportDecl decl) : decl_(std::move(decl)) {}

Report::~Report()
{
    close();
}

bool Report::open(PageQueue& pages)
{
    // Closing first means a reopened report never reuses its earlier folder.
    close();
    error_.clear();
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    // /tmp stands in when the system's temporary folder cannot be found.
    if (ec || base.empty())
        base = "/tmp";
    // Page names must fit the page queue's field whole.
    const std::string folderName = runtime::ownedNamePrefix(FolderPrefix) + "XXXXXX";
    const std::size_t longest = PageQueueEntry().PRINTPREVIEWIMAGE.size();
    // mkdtemp puts six characters where the six X's stand, so this length is the final one of the
    // longest page name; a base too long for the queue's 255-character field falls back to /tmp.
    if ((base / folderName / "page000000.kpg").string().size() > longest)
        base = "/tmp";
    removeLeftFolders(base);
    std::string pattern = (base / folderName).string();
    // mkdtemp rewrites the X's in pattern in place and creates the folder, which only this report
    // uses.
    if (!mkdtemp(pattern.data())) {
        error_ = "cannot create a folder for the report's pages in " + base.string() + ": " + runtime::storage::systemErrorText(errno);
        return false;
    }
    // Page numbering and the page state start again with each open.
    folder_ = pattern;
    pages_ = &pages;
    pageStarted_ = false;
    pageNumber_ = 0;
    detailsOnPage_ = 0;
    return true;
}

void Report::startPage()
{
    // Each page starts empty with the paper's size, the next page number and the detail position
    // at the top of the detail area; the header goes in first.
    page_ = Page{};
    page_.width = decl_.paperWidth;
    page_.height = decl_.paperHeight;
    pageStarted_ = true;
    ++pageNumber_;
    detailsOnPage_ = 0;
    nextDetailY_ = decl_.detailArea.y;
    addBand(decl_.header, decl_.header.at.x, decl_.header.at.y);
}

void Report::addBand(const ReportBand& band, int x, int y)
{
    for (const ReportItem& item : band.items) {
        PageItem out;
        // Item places are relative to (x, y): the band's place on the page for header and footer,
        // the detail area's x plus the band's x and the running y for a detail.
        out.x = x + item.at.x;
        out.y = y + item.at.y;
        out.width = item.at.width;
        out.height = item.at.height;
        switch (item.kind) {
        case ItemKind::Line:
        case ItemKind::Box:
            out.kind = item.kind == ItemKind::Line ? PageItem::Kind::Line : PageItem::Kind::Box;
            out.pen = item.pen;
            break;
        case ItemKind::Text:
        case ItemKind::Field:
        case ItemKind::PageNumber:
            out.kind = PageItem::Kind::Text;
            out.text = itemText(item, pageNumber_);
            // A text that comes out empty adds no page item and no font to the page.
            if (out.text.empty())
                continue;
            out.align = item.align;
            out.font = page_.fontIndex(resolvedFont(item.font, band.font, decl_.font));
            break;
        }
        page_.items.push_back(std::move(out));
    }
}

bool Report::printDetail()
{
    if (!pages_) {
        error_ = "the report is not open";
        return false;
    }
    const ReportBand& band = decl_.detail;
    // Example: a detail area at y 1500 and 8000 high has its bottom at 9500, so a detail 400 high
    // due at 9200 goes onto a new page.
    const int bottom = decl_.detailArea.y + decl_.detailArea.height;
    // A page always takes at least one detail, however high it is.
    if (pageStarted_ && detailsOnPage_ > 0 && nextDetailY_ + band.at.height > bottom)
        if (!finishPage())
            return false;
    // A page is started only by the detail that needs it, so endPage after a finished page writes
    // nothing more.
    if (!pageStarted_)
        startPage();
    addBand(band, decl_.detailArea.x + band.at.x, nextDetailY_);
    nextDetailY_ += band.at.height;
    ++detailsOnPage_;
    return true;
}

bool Report::endPage()
{
    if (!pages_) {
        error_ = "the report is not open";
        return false;
    }
    // With no page started there is nothing to finish, which counts as success.
    return !pageStarted_ || finishPage();
}

bool Report::finishPage()
{
    // The footer goes in last; pageStarted_ is cleared before the write, so after a failed write
    // the next detail starts a page with the following number.
    addBand(decl_.footer, decl_.footer.at.x, decl_.footer.at.y);
    pageStarted_ = false;
    const std::string name = pageFileName(folder_, pageNumber_);
    std::string reason;
    if (!writePageFile(name, page_, &reason)) {
        error_ = "cannot write the page file " + name + ": " + reason;
        return false;
    }
    bool placeholder = false;
    // Only pages whose texts still hold the placeholder are marked, so the preview rewrites just
    // those.
    for (const PageItem& item : page_.items)
        if (item.kind == PageItem::Kind::Text && item.text.find(PageOfPagesPlaceholder) != std::string::npos)
            placeholder = true;
    // The entry is filled and added only after its file was written, so each queue entry names a
    // written page file.
    pages_->PRINTPREVIEWIMAGE = name;
    pages_->PLACEHOLDER = placeholder ? 1 : 0;
    pages_->ADD();
    page_ = Page{};
    return true;
}

void Report::close()
{
    if (!folder_.empty()) {
        // The folder's name moves into the removal queue; clear leaves the moved-from string
        // surely empty, so a second close does nothing.
        FolderRemoval::instance().remove(std::move(folder_));
        folder_.clear();
    }
    pages_ = nullptr;
    pageStarted_ = false;
}

} // namespace runtime::report
