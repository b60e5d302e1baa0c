#pragma once
// Views: a table read in a key order through a filter, optionally joined
// with a second table.
//
//   View view(tableFor<AdressPhone>());
//   view.setFilter("ADRPHO:AdressNr = CurrentAddress");
//   view.open(); while (view.next() == 0) ...
//
// The order is the last SET key of the primary table before OPEN (file order
// without one); reading starts where that SET or a RESET of the key placed
// the table. The filter is parsed at OPEN and turned into SQL with bound
// parameters, so a selective filter reads only matching records; names that
// are fields of the view's tables become columns, any other name must be
// bound with BIND and is read at OPEN. A join takes for every primary record
// the first record (by record number) of the second table whose key equals
// the primary's link fields, or a cleared buffer when there is none.
//
// Reading fills the record buffers of both tables (only the chosen fields,
// when fields were chosen) and makes the primary record the table's current
// record, so PUT and DELETE on the table act on it; a read that fails leaves
// the table without a current record, as its own reads do. Positions name the
// primary record by the order's key values and its record number.
//
// An optional key leaves the records whose key is blank out of its order.
// A view that must deliver every record (a printed list of all addresses)
// asks for them with setIncludeBlankKeys: they come first, by record number,
// read on the table itself (the key's index has no entries for them), then
// the others in key order.
//
// A view reads through the connection its table had at OPEN: opened before
// a LOGOUT, it does not see that transaction's writes until COMMIT.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/storage/navigation.h"
#include "runtime/storage/table.h"

namespace runtime::storage {

class View {
public:
    explicit View(TableFile& primary);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Joins `second` through its key `secondKey`, whose fields are matched
    // with `linkFields` of the primary record in order.
    void join(TableFile& second, const Key& secondKey, std::vector<FieldBase*> linkFields);
    // The fields a read fills, of either table; none chosen means all of both.
    void project(std::vector<FieldBase*> fields);
    // Set before every OPEN; blank means no filter.
    void setFilter(std::string text) { filter_ = std::move(text); }
    // Set before OPEN: records whose optional key is blank are read too.
    void setIncludeBlankKeys(bool include) { includeBlankKeys_ = include; }

    int open();
    int close();
    // The reads that follow in one direction take about `rows` records:
    // together they fetch no more than that many, however many statements
    // it takes, rather than the usual batch (a step at a page's edge needs
    // two, not a page and more, also where it crosses to the next key value).
    // Reads beyond them fetch the usual batch; RESET, REGET, OPEN and CLOSE
    // end the hint.
    void expect(int rows) { expected_ = rows; }
    int next();
    int previous();
    // Reads on from where the view stands to its end and hands the value of
    // `field` (a LONG, SHORT or BYTE field the view reads) of every record to
    // `each`, in the view's order, without filling any record buffer: one
    // field of a whole view at a fraction of the cost of reading it record by
    // record. The rows come in slices, one statement each, so other
    // stations' commits go on between slices; `each` must not use the
    // storage. Afterwards the view stands at its end, as after NEXT gave 33
    // (POSITION names the last record); the buffers and the table's current
    // record stay as they were. 33 at
    // the end, or the first other error (the values handed on so far stand).
    int readNumbers(const FieldBase& field, const std::function<void(std::int64_t)>& each);
    // After BUILD replaced the file of the view's table or of its joined
    // table while the view was open: reading goes on where it stood, on the
    // new file. Nothing to do for a closed view; a table closed meanwhile
    // closes the view.
    int reconnect();
    int reset(std::string_view position);
    int reget(std::string_view position);
    int watch();
    std::string position() const;
    bool isOpen() const { return open_; }

private:
    struct Row {
        std::int64_t version = 0;
        StoredPlace place; // the primary record's number and order key values as stored
        std::vector<runtime::Value> primary, second; // as read for the buffers
        bool matched = false; // a joined record was found
        bool blank = false;   // read among the records with a blank optional key
    };
    int seek(bool forward);
    int regetAt(std::string_view position);
    int seekWithBlanks(bool forward, int limit, const std::function<int(Query&)>& found,
                       const std::function<void(Query&)>& ahead);
    int readRow(const Row& row);
    Row rowOf(const Query& query) const;
    bool serveReadAhead(bool forward);
    std::uint32_t changeCounters() const;
    void moved()
    {
        ahead_.clear();
        aheadNext_ = 0;
        sequential_ = false;
        expected_ = 0;
    }
    int fail(const DriverFailure& failure);
    bool projected(const FieldBase* field) const;
    // No longer among the open views of its tables.
    void forget();

    TableFile& primary_;
    TableFile* second_ = nullptr;
    const Key* secondKey_ = nullptr;
    std::vector<FieldBase*> linkFields_;
    std::vector<FieldBase*> projection_;
    std::string filter_;
    bool includeBlankKeys_ = false;

    bool open_ = false;
    Database* db_ = nullptr;
    std::string attached_; // alias of the second table attached for this view
    const Key* order_ = nullptr;
    std::vector<runtime::Value> parameters_; // of the filter
    std::string selectFrom_;
    std::string from_; // the FROM clause of selectFrom_, with the join
    std::string condition_;
    std::string blankCondition_; // of the records with a blank optional key
    NavigationSql forward_, backward_;
    RowLayout layout_;
    // The records with a blank optional key, by record number (only while
    // blank keys are included in an optional key's order). Which of the two
    // parts a row came from is kept with it, and where reading is: a planted
    // key value may look blank and still be in the key's order.
    bool blankSegment_ = false;
    NavigationSql blankForward_, blankBackward_;
    bool readingBlanks_ = false;
    bool cursorInBlanks_ = false;
    std::string byRecord_;
    std::vector<FieldBase*> primaryFields_, secondFields_;
    Cursor cursor_;
    Place place_;
    std::string secondSchema_;
    int columns_ = 0;
    // Rows read beyond the one asked for, as in TableFile: served while the
    // files' change counters stay as they were and the place did not move.
    std::vector<Row> ahead_;
    std::size_t aheadNext_ = 0;
    bool aheadForward_ = true;
    std::uint32_t aheadCounters_ = 0;
    bool sequential_ = false;
    int expected_ = 0; // rows the next reads are still expected to take; 0: the usual batch
};

} // namespace runtime::storage
